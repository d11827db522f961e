/*
 * Builds the component palette as a Qt widget, with a tab for each page and a button for each
 * entry, and can save a picture of it. CreatePaletteWidget takes the entries and an optional
 * callback, so the same widget serves for picking components and for SavePalettePicture, which
 * passes only the packages' entries and no callback. A QApplication must exist before either is
 * called.
 */
#include "PalettePicture.h"

#include <QHBoxLayout>
#include <QPixmap>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "vcl/Properties.h"

namespace designer {

QImage PaletteIcon(const QImage& Bitmap) {
    if (Bitmap.isNull()) return {};
    QImage icon = Bitmap.convertToFormat(QImage::Format_ARGB32);
    // The bottom left pixel gives the transparent colour. It is read before the loop, which
    // overwrites that pixel too. Only exact matches are cleared: a shade one step away stays
    // opaque.
    const QRgb clear = icon.pixel(0, icon.height() - 1);
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x)
            if (icon.pixel(x, y) == clear) icon.setPixel(x, y, qRgba(0, 0, 0, 0));
    return icon;
}

std::unique_ptr<QWidget> CreatePaletteWidget(const TEnvironment& Environment, const std::vector<TPaletteEntry>& Entries,
                                             std::function<void(const TPaletteEntry&)> OnPick) {
    auto palette = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(palette.get());
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(0);
    auto* tabs = new QTabBar(palette.get());
    tabs->setObjectName("palette-pages");
    tabs->setExpanding(false);
    auto* pages = new QStackedWidget(palette.get());
    layout->addWidget(tabs);
    layout->addWidget(pages);

    std::vector<std::string> pageNames;
    std::vector<QHBoxLayout*> rows;
    for (const TPaletteEntry& entry : Entries) {
        // Entries of one page share a row even when they are not adjacent, and pages appear in the
        // order they are first met. The index found here is the same for pageNames, rows, the tabs
        // and the stacked widgets, so all four must grow together.
        size_t page = 0;
        while (page < pageNames.size() && pageNames[page] != entry.Page) ++page;
        if (page == pageNames.size()) {
            pageNames.push_back(entry.Page);
            tabs->addTab(QString::fromStdString(entry.Page));
            auto* row = new QWidget(pages);
            auto* rowLayout = new QHBoxLayout(row);
            rowLayout->setContentsMargins(6, 6, 6, 6);
            rowLayout->setSpacing(4);
            // The stretch stays last in the row and pushes the buttons to the left.
            rowLayout->addStretch(1);
            pages->addWidget(row);
            rows.push_back(rowLayout);
        }
        const QString name = QString::fromStdString(entry.Class->ClassName());
        auto* button = new QToolButton;
        button->setObjectName(name);
        button->setToolTip(name);
        button->setText(name);
        const QImage icon = PaletteIcon(Environment.PaletteBitmap(entry));
        if (!icon.isNull()) {
            button->setIcon(QIcon(QPixmap::fromImage(icon)));
            button->setIconSize(icon.size());
        }
        button->setToolButtonStyle(icon.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextUnderIcon);
        if (OnPick) {
            // The handler keeps its own copy, because the Entries vector may be gone or
            // reallocated by the time the button is clicked.
            const TPaletteEntry picked = entry;
            QObject::connect(button, &QToolButton::clicked, [OnPick, picked] { OnPick(picked); });
        }
        QHBoxLayout* row = rows[page];
        // Inserts before the stretch: with two buttons in place count() is 3, so the third goes to
        // index 2. The layout also gives the button, created without a parent, to the row widget,
        // which then owns it.
        row->insertWidget(row->count() - 1, button);
    }
    // Tabs and stack both start at index 0, so connecting them after filling loses no change.
    QObject::connect(tabs, &QTabBar::currentChanged, pages, &QStackedWidget::setCurrentIndex);
    return palette;
}

void SavePalettePicture(const TEnvironment& Environment, const std::string& FileName) {
    const std::vector<TPaletteEntry> entries = Environment.PackageEntries();
    std::unique_ptr<QWidget> palette = CreatePaletteWidget(Environment, entries);
    palette->setWindowTitle("Component palette");
    palette->adjustSize();
    palette->resize(std::max(palette->width(), 360), palette->height());
    palette->show();
    const QPixmap picture = palette->grab();
    if (!picture.save(QString::fromStdString(FileName), "PNG"))
        throw vcl::EComponentError("Cannot write the palette picture " + FileName);
}

}  // namespace designer
