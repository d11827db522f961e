// TBrevix's published properties and events, and its registration so that form files
// can name it.
#include "core/BrevixProperties.h"

#include "core/Brevix.h"
#include "vcl/ClassRegistry.h"
#include "vcl/Properties.h"

namespace brevix {

// Supplies the tables that let TBrevix be stored and recreated by name: the published names of its
// enumerations, its property and event descriptions, and its class registration. Each table is a
// function-local static, built on the first call and then shared. The registration at the end asks
// for the class description while the library loads, which in turn builds the level names.
const std::vector<std::string>& CodingMethodNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (const TMethodInfo& info : kMethods) all.push_back(info.PublishedName);
        return all;
    }();
    return names;
}

const std::vector<std::string>& CompressionLevelNames() {
    static const std::vector<std::string> names = [] {
        // Names are found by position, so the rows of kLevels have to stand in the order of the
        // enumeration's values.
        std::vector<std::string> all;
        for (const TLevelInfo& info : kLevels) all.push_back(info.PublishedName);
        return all;
    }();
    return names;
}

// Every call returns the same object, so its address can stand for the class. Passing the parent's
// description links in what TComponent publishes.
const vcl::TClassInfo& TBrevix::StaticClassInfo() {
    // The settings declare no default: they are stored whatever their value. Only the
    // later AllowRootedNames and CompressionLevel have one (false, clReference), so files of
    // components that never set them stay as they were.
    static const vcl::TClassInfo info(
        "TBrevix", &vcl::TComponent::StaticClassInfo(),
        {
            vcl::EventProperty<TBrevix>("OnCompress", &TBrevix::OnCompress),
            vcl::EventProperty<TBrevix>("OnExpand", &TBrevix::OnExpand),
            vcl::EventProperty<TBrevix>("OnCheckFile", &TBrevix::OnCheckFile),
            vcl::EventProperty<TBrevix>("OnRecognize", &TBrevix::OnRecognize),
            vcl::EventProperty<TBrevix>("OnShowProgress", &TBrevix::OnShowProgress),
            vcl::StringProperty<TBrevix>("TargetPath", &TBrevix::TargetPath, &TBrevix::SetTargetPath),
            vcl::BooleanProperty<TBrevix>("MakeDirectories", &TBrevix::MakeDirectories, &TBrevix::SetMakeDirectories)
                .NoDefault(),
            vcl::BooleanProperty<TBrevix>("ExceptionOnFileError", &TBrevix::ExceptionOnFileError,
                                          &TBrevix::SetExceptionOnFileError)
                .NoDefault(),
            vcl::IntegerProperty<TBrevix>("Key", &TBrevix::Key, &TBrevix::SetKey).NoDefault(),
            vcl::BooleanProperty<TBrevix>("CheckSpaceBeforeExpand", &TBrevix::CheckSpaceBeforeExpand,
                                          &TBrevix::SetCheckSpaceBeforeExpand)
                .NoDefault(),
            vcl::BooleanProperty<TBrevix>("AllowRootedNames", &TBrevix::AllowRootedNames, &TBrevix::SetAllowRootedNames,
                                          false),
            vcl::EnumProperty<TBrevix>("CompressionLevel", &TBrevix::CompressionLevel, &TBrevix::SetCompressionLevel,
                                       CompressionLevelNames(), clReference),
        },
        vcl::ComponentFactory<TBrevix>);
    return info;
}

namespace {
// Initializing this object does the registering; nothing refers to it afterwards. Going through
// StaticClassInfo() makes sure the description is complete by then, whatever order the source
// files are initialized in.
const vcl::TClassRegistration registration{&TBrevix::StaticClassInfo()};
}

}  // namespace brevix
