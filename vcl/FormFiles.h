// Text form files: the components of a root with their published properties.
//
//   object Form1: TForm1
//     object Brevix1: TBrevix
//       MakeDirectories = True
//       OnShowProgress = Brevix1ShowProgress
//     end
//     object Table1: TSQLiteTable
//       TableName = 'notes'
//       object CDBMemo1Notes: TCMemoField
//         CompressSource = Brevix1
//       end
//     end
//   end
//
// A component stored inside another's block (GetChildren / SetParentComponent) is still
// owned by the root. References name components of the same root (or the root itself).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "vcl/Component.h"
#include "vcl/Export.h"
#include "vcl/Streams.h"

namespace vcl {

// Writes a root, its properties and the components stored under it (those owned by the
// root), with every property that differs from its default or is always stored.
class VCL_API TWriter {
public:
    explicit TWriter(TStream& stream) : FStream(stream) {}
    // EWriteError when a value cannot be stored (a float that is not finite) or the
    // stream refuses the text; nothing is written then.
    void WriteRootComponent(TComponent& root);

private:
    TStream& FStream;
};

// Reads a form file into an existing root. Each component is created through the class
// registry, owned by the root, with csLoading set from its creation until its Loaded;
// references are resolved once the whole file is read (forward references work), events
// are bound to handlers registered with the root (RegisterHandler; a root in design
// state binds none and only keeps the handler names, which a writer stores again for
// its components in design state), and then every
// component read, the root first, gets Loaded once in reading order.
//
// A file that cannot be read raises EReadError (or EClassNotFound for an unknown class)
// naming the line and what was expected. Every component the reader created is then
// freed; the root keeps the properties already set on it, and its csLoading is cleared
// without calling its Loaded.
class VCL_API TReader {
public:
    explicit TReader(TStream& stream) : FStream(stream) {}
    void ReadRootComponent(TComponent& root);

private:
    TStream& FStream;
};

VCL_API void ReadFormStream(TStream& stream, TComponent& root);
VCL_API void WriteFormStream(TStream& stream, TComponent& root);
VCL_API void ReadFormFile(const std::string& path, TComponent& root);
// Writes the whole text to path.$$$ and renames it over path, so a failed write never
// destroys the previous file.
VCL_API void WriteFormFile(const std::string& path, TComponent& root);
// The same over text.
VCL_API std::string FormToText(TComponent& root);
VCL_API void FormFromText(const std::string& text, TComponent& root);

// Binds an event of component (by property name, dotted for nested objects) to the
// handler registered under handlerName with root, and records the name so a writer
// stores it. EReadError when there is no such handler or it does not fit the event.
VCL_API void BindEventHandler(TComponent& component, const std::string& event, TComponent& root,
                              const std::string& handlerName);

}  // namespace vcl
