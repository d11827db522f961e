/*
 * Fills a database that has no notes table with six ready-made notes, each with a title, plain
 * text, a formatted document and a picture. The window first asks HasNotesTable and calls
 * CreateSampleNotes only when the answer is no. The notes are built in memory once and then
 * written through a table whose value fields use the caller's Brevix component and method, so they
 * are stored like the user's own. Table and notes are written in one transaction, so a failure
 * leaves neither behind.
 */
#include "SampleNotes.h"

#include <QTextDocument>

#include <memory>

#include "SamplePictures.h"
#include "db/CBlobField.h"
#include "vcldb/SQLiteDataSet.h"
#include "vcl/Streams.h"
#include "vclui/Bitmap.h"
#include "vclui/RtfWriter_p.h"

namespace notes {

namespace {

// Lines joined with the CR LF breaks that the editors keep.
std::string Lines(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* line : lines) {
        // The break goes before a line and only once there is text, so none trails at the end.
        // {"A", "", "B"} becomes A, two breaks, B: an empty string between others makes a blank
        // line. Literals without a comma between them are one line.
        if (!text.empty()) text += "\r\n";
        text += line;
    }
    return text;
}

// A formatted document as the rich-text editor saves it.
std::string Document(const char* html) {
    QTextDocument document;
    // Sets the font for text whose HTML names none, so the result does not depend on the
    // application's default font.
    document.setDefaultFont(QFont("DejaVu Sans", 10));
    document.setHtml(QString::fromUtf8(html));
    return vcl::WriteRtf(document, 65001);
}

// Each entry gives title, text, document and picture number in that order. The notes are stored in
// the order of this list, so the first entry is the note a new database opens with.
std::vector<TSampleNote> MakeSampleNotes() {
    std::vector<TSampleNote> notes;
    // The degree sign is written as its two UTF-8 bytes, and the literal is split before the C. C
    // is also a hexadecimal digit, so in one literal it would be read as part of the escape.
    notes.push_back({"Sourdough starter, week two",
                     Lines({"Sourdough starter, week two", "",
                            "Fed the starter at 8:00 with 50 g rye, 50 g white flour and 100 g water at 26 \xC2\xB0"
                            "C. "
                            "It doubled in about five hours and smells mildly sour, like yoghurt, with no more of "
                            "the nail-polish note from Monday. Bubbles all the way through the jar.",
                            "",
                            "Next bake on Saturday: levain the evening before, 20 % of the flour weight. "
                            "Autolyse 45 minutes, four sets of stretch and fold, cold retard overnight. "
                            "Bake at 250 \xC2\xB0"
                            "C with the lid on for 20 minutes, then 22 minutes without."}),
                     Document("<p><span style='font-size:15pt; font-weight:bold; color:#1a3c5e'>Country loaf</span></p>"
                              "<p><b>Flour:</b> 450 g white, 50 g whole rye &mdash; <b>water</b> 375 g (75 %), "
                              "<b>salt</b> 10 g, <b>levain</b> 100 g.</p>"
                              "<p><i>Timeline for Saturday</i></p>"
                              "<p style='margin-left:20px'>&bull; 21:00 build the levain<br>"
                              "&bull; 08:00 mix flour and water, rest 45 minutes<br>"
                              "&bull; 08:45 add levain and salt, four folds every 30 minutes<br>"
                              "&bull; 13:00 shape, basket into the fridge<br>"
                              "&bull; next morning: bake straight from the fridge</p>"
                              "<p><span style='color:#b03a2e'><b>Remember:</b></span> preheat the pot for a "
                              "full 45 minutes, otherwise the bottom stays pale.</p>"),
                     0});
    // The legs in the document's table add up to the distance in the text: 4.5 + 5.0 + 4.5 = 14
    // km. A change to one needs a change to the other.
    notes.push_back(
        {"Coast trip: route and packing",
         Lines({"Coast trip: route and packing", "",
                "Leave Friday 7:30, coffee stop in the market town, ferry at 11:45 (booked, ref. K7Q2M). "
                "Cottage key is in the box by the door, code 4-1-9-0. Check-out Monday at ten.",
                "",
                "Pack: rain jackets, walking boots, the small stove, two head torches, binoculars, "
                "tide table, sun cream (yes, really), the tripod and spare batteries.",
                "", "Walk on Saturday: lighthouse loop, 14 km, start two hours before low tide."}),
         Document("<p><span style='font-size:15pt; font-weight:bold; color:#1a3c5e'>Lighthouse loop</span></p>"
                  "<p>Start at the harbour car park and follow the cliff path <b>north</b>. "
                  "The beach section is only passable <u>two hours either side of low tide</u>.</p>"
                  "<p><table><tr><td><b>Leg</b></td><td><b>km</b></td></tr>"
                  "<tr><td>Harbour to the cove</td><td>4.5</td></tr>"
                  "<tr><td>Cove to the lighthouse</td><td>5.0</td></tr>"
                  "<tr><td>Back over the moor</td><td>4.5</td></tr></table></p>"
                  "<p><i>Low tide on Saturday: 13:20.</i> Lunch at the lighthouse caf&eacute;.</p>"),
         1});
    // The only sample whose title differs from the first line of its text. It is stored as given,
    // because the table used here has no before-post handler; once the note is edited and posted
    // in the window, its title becomes that first line, with the weekday.
    notes.push_back(
        {"Storage migration meeting",
         Lines({"Storage migration meeting, Tuesday", "",
                "Present: Ana, Jonas, Priya, me. Goal: move the archive volumes to the new cluster "
                "before the end of the quarter without a day of downtime.",
                "", "Decisions:", "- copy in batches of 2 TB over the weekend, verify checksums before switching",
                "- old volumes stay read-only for 30 days, then get wiped",
                "- Priya writes the runbook, Jonas owns the monitoring dashboards", "",
                "Open: who signs off the final cut-over? Ask Ana's manager by Friday."}),
         Document(
             "<p><span style='font-size:15pt; font-weight:bold; color:#1a3c5e'>Migration runbook (draft)</span></p>"
             "<p><b>1. Freeze.</b> Mark the volume read-only and announce it in the channel.</p>"
             "<p><b>2. Copy.</b> One batch of at most 2 TB; keep the logs.</p>"
             "<p><b>3. Verify.</b> Compare checksums of <i>every</i> file; a single difference "
             "stops the batch.</p>"
             "<p><b>4. Switch.</b> Point the mount at the new cluster; keep the old one for 30 days.</p>"
             "<p><span style='color:#1f618d'>Owner: Priya &middot; Review: Jonas</span></p>"),
         2});
    // The search reads title and text but not the document. "Peppers" stands only in this
    // document, so searching for it does not list the note, while "basil" in the text does.
    notes.push_back(
        {"Garden plan for spring",
         Lines({"Garden plan for spring", "",
                "Bed 1 (sunny, by the fence): tomatoes, basil between them, marigolds at the ends.",
                "Bed 2: carrots and spring onions in alternate rows, then a second sowing in June.",
                "Bed 3 (half shade): lettuce, spinach, a row of radishes every three weeks.", "",
                "Order seed potatoes before March. Fix the water butt, the tap drips. "
                "Compost: turn it in April, the bottom half should be ready for the beds."}),
         Document("<p><span style='font-size:15pt; font-weight:bold; color:#1a3c5e'>Sowing calendar</span></p>"
                  "<p><b>March</b> &mdash; tomatoes and peppers indoors, broad beans outside.</p>"
                  "<p><b>April</b> &mdash; carrots, spinach, first lettuce; potatoes in the ground.</p>"
                  "<p><b>May</b> &mdash; plant out the tomatoes <i>after the last frost</i>, "
                  "basil in between.</p>"
                  "<p><span style='color:#1e8449'><b>Tip:</b></span> radishes every three weeks "
                  "keep a steady supply without a glut.</p>"),
         3});
    // April's and May's figures and the 180 for the car stand both in the text and in the
    // document, and have to be changed together.
    notes.push_back(
        {"Household budget, second quarter",
         Lines({"Household budget, second quarter", "",
                "April: 2,310 spent of 2,400. The car service was 180 more than planned.",
                "May: 2,150 so far, groceries down since we cook on Sundays for the week.",
                "June: the holiday deposit (350) is due on the 10th.", "",
                "Savings goal for the year: 3,000. On track if June stays under 2,300. "
                "Cancel the second streaming service; nobody watches it."}),
         Document("<p><span style='font-size:15pt; font-weight:bold; color:#1a3c5e'>Quarter at a glance</span></p>"
                  "<p><table><tr><td><b>Month</b></td><td><b>Budget</b></td><td><b>Spent</b></td></tr>"
                  "<tr><td>April</td><td>2,400</td><td>2,310</td></tr>"
                  "<tr><td>May</td><td>2,400</td><td>2,150</td></tr>"
                  "<tr><td>June</td><td>2,400</td><td>&mdash;</td></tr></table></p>"
                  "<p>Largest items: <b>rent</b>, <b>groceries</b>, <b>transport</b>. "
                  "<span style='color:#b03a2e'>Car service over plan by 180.</span></p>"),
         4});
    // The text starts with the title and not with the salutation, since the window takes a posted
    // note's title from its first line. The document plays no part in the title and can begin as a
    // letter does.
    notes.push_back({"Letter about the heating",
                     Lines({"Letter about the heating", "", "Dear Mr. Lindqvist,", "",
                            "since the 3rd of this month the radiators in the bedroom and the study stay cold, "
                            "although the boiler runs. The plumber you sent on the 7th bled the radiators, but "
                            "the problem came back after two days. Could you arrange for the system to be "
                            "checked again this week? I am at home every afternoon after three.",
                            "", "Kind regards,", "Elena Marsh, flat 4"}),
                     Document("<p align='right'>Flat 4, 12 Harbour Street<br>14 November</p>"
                              "<p>Dear Mr. Lindqvist,</p>"
                              "<p>since the <b>3rd of this month</b> the radiators in the bedroom and the study "
                              "stay cold, although the boiler runs. The plumber you sent on the 7th bled the "
                              "radiators, but the problem came back after two days.</p>"
                              "<p>Could you arrange for the system to be <u>checked again this week</u>? "
                              "I am at home every afternoon after three.</p>"
                              "<p>Kind regards,<br><i>Elena Marsh</i></p>"),
                     5});
    return notes;
}

}  // namespace

const std::vector<TSampleNote>& SampleNotes() {
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid. Building uses QFont and QTextDocument, so the first call must come after the Qt
    // application object exists; a global list would be built too early.
    static const std::vector<TSampleNote> notes = MakeSampleNotes();
    return notes;
}

// Looks for the table in SQLite's own list of schema objects, which is empty in a new file. Only
// the table's existence counts, not its contents, so a user who deleted every note does not get
// the samples back.
bool HasNotesTable(vcl::TSQLiteConnection& Connection) {
    vcl::TSQLiteQuery query(nullptr);
    query.SetConnection(&Connection);
    query.SetSQL("SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'notes'");
    query.Open();
    return !query.IsEmpty();
}

void CreateSampleNotes(vcl::TSQLiteConnection& Connection, brevix::TBrevix& Brevix, brevix::TCodingMethod Method) {
    // SQLite includes the creation of a table in the transaction. Without it, a failure halfway
    // would leave a table behind, HasNotesTable would answer yes next time, and the remaining
    // samples would never be added.
    Connection.StartTransaction();
    try {
        Connection.ExecSQL(kCreateNotesTable);
        vcl::TSQLiteTable table(nullptr);
        table.SetConnection(&Connection);
        table.SetTableName(kNotesTable);
        // Binds a field to its column and gives it the Brevix component and method before any
        // value is set, so that every sample value is stored with them. The fields are made with
        // the table as their owner.
        auto attach = [&](brevix::TCBlobField* field, const char* name) {
            field->SetFieldName(name);
            field->SetDataSet(&table);
            field->SetCompressSource(&Brevix);
            field->SetCompressionMethod(Method);
            return field;
        };
        // The three fields are made by hand before the table opens, so these columns get the
        // Brevix field types. The title needs no such field and is reached by name once the table
        // is open.
        auto* note = attach(new brevix::TCMemoField(&table), "note");
        auto* picture = attach(new brevix::TCGraphicField(&table), "picture");
        auto* document = attach(new brevix::TCMemoField(&table), "document");
        table.Open();
        for (const TSampleNote& sample : SampleNotes()) {
            table.Append();
            table.FieldByName("title")->SetAsString(sample.Title);
            note->SetAsString(sample.Text);
            // Rich text is bytes, stored as the rich edit stores them (no line-break or
            // code-page conversion, which is for text).
            vcl::TMemoryStream rtf;
            if (!sample.Document.empty())
                rtf.WriteBuffer(sample.Document.data(), static_cast<int64_t>(sample.Document.size()));
            document->LoadFromStream(rtf);
            // The bitmap lives until the end of this pass, so it is still there when the record is
            // posted.
            const std::unique_ptr<vcl::TBitmap> bitmap = SamplePicture(sample.PictureNo);
            picture->Assign(*bitmap);
            table.Post();
        }
        // The table is closed before the commit, so it no longer has the notes open when the
        // transaction ends.
        table.Close();
        Connection.Commit();
    } catch (...) {
        // The table and its fields are already destroyed here, as they were local to the try
        // block. The check is needed because a failed commit may have ended the transaction
        // already, leaving nothing to roll back.
        if (Connection.InTransaction()) Connection.Rollback();
        // Passed on so that opening the file fails as a whole; OpenDatabase then reports the
        // reason.
        throw;
    }
}

}  // namespace notes
