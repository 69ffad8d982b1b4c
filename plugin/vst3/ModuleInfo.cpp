// Writes a VST3 bundle's Contents/Resources/moduleinfo.json, the file from
// which hosts learn a module's classes without loading it. JUCE 7.0.5 and the
// VST3 SDK 3.7.2 it ships have no tool for it (JUCE writes it from 7.0.6 on
// with the SDK's moduleinfotool), so this one does the same: it loads the
// built module as a host does, reads its factory and writes the JSON5 text in
// the SDK tool's layout.
//
// Usage: ferrik_vst3_moduleinfo <bundle.vst3> <version> <output.json>

#include <pluginterfaces/base/ipluginbase.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

using namespace Steinberg;

namespace
{

// Converts UTF-16 to UTF-8, reading at most capacity units and stopping at the first zero. A high
// surrogate followed by a low one becomes one code point: 0xD83D 0xDE00 gives 0x10000 + (0x3D <<
// 10) + 0x200 = 0x1F600, written as four bytes.
std::string utf8 (const char16* text, size_t capacity)
{
    std::string out;
    for (size_t i = 0; i < capacity && text[i] != 0; ++i)
    {
        uint32_t c = (uint16_t) text[i];
        // The i + 1 < capacity test keeps the look-ahead inside the buffer, and ++i consumes the
        // low half.
        if (c >= 0xd800 && c < 0xdc00 && i + 1 < capacity && (uint16_t) text[i + 1] >= 0xdc00 && (uint16_t) text[i + 1] < 0xe000)
            c = 0x10000 + ((c - 0xd800) << 10) + ((uint16_t) text[++i] - 0xdc00);
        // Code points below 0x80 take one byte, below 0x800 two, below 0x10000 three, and any
        // above that four.
        if (c < 0x80)
            out += (char) c;
        else if (c < 0x800)
            out += { (char) (0xc0 | (c >> 6)), (char) (0x80 | (c & 0x3f)) };
        else if (c < 0x10000)
            out += { (char) (0xe0 | (c >> 12)), (char) (0x80 | ((c >> 6) & 0x3f)), (char) (0x80 | (c & 0x3f)) };
        else
            out += { (char) (0xf0 | (c >> 18)), (char) (0x80 | ((c >> 12) & 0x3f)), (char) (0x80 | ((c >> 6) & 0x3f)),
                     (char) (0x80 | (c & 0x3f)) };
    }
    return out;
}

std::string text (const char8* chars, size_t capacity)
{
    // strnlen stops at capacity, so a field filled to its end without a terminator still ends
    // there.
    return std::string (chars, strnlen (chars, capacity));
}

// Strings and numbers that a class's description lacks stay empty or zero.
struct ClassInfo
{
    std::string cid, category, name, vendor, version, sdkVersion;
    std::vector<std::string> subCategories;
    uint32 flags = 0;
    int32 cardinality = 0;
};

struct Module
{
    std::string name;
    PFactoryInfo factory;
    std::vector<ClassInfo> classes;
};

// Empty parts are dropped, so "Fx||Synth|" gives two parts.
std::vector<std::string> split (const std::string& s, char separator)
{
    std::vector<std::string> parts;
    std::stringstream in (s);
    for (std::string part; std::getline (in, part, separator);)
        if (! part.empty())
            parts.push_back (part);
    return parts;
}

// Writes the 16 bytes as 32 uppercase hex digits in memory order. The cast to uint8 keeps a
// negative char from printing as eight digits. The 3-byte buffer holds two digits and the
// terminator.
std::string hex (const TUID id)
{
    std::string s;
    char byte[3];
    for (int i = 0; i < 16; ++i)
    {
        std::snprintf (byte, sizeof byte, "%02X", (unsigned) (uint8) id[i]);
        s += byte;
    }
    return s;
}

// What a host reads from the factory: the newest class description each class offers.
bool readFactory (IPluginFactory& factory, Module& module)
{
    // If the factory itself cannot be described, no class is read.
    if (factory.getFactoryInfo (&module.factory) != kResultOk)
        return false;

    IPluginFactory2* factory2 = nullptr;
    IPluginFactory3* factory3 = nullptr;
    // Each pointer stays null unless the factory offers that interface. A non-null one holds a
    // reference that is released below.
    factory.queryInterface (IPluginFactory2::iid, (void**) &factory2);
    factory.queryInterface (IPluginFactory3::iid, (void**) &factory3);

    bool ok = true;
    // The loop stops after the first class that none of the three calls describes, and the
    // function then returns false.
    for (int32 i = 0; i < factory.countClasses() && ok; ++i)
    {
        ClassInfo c;
        PClassInfoW w {};
        PClassInfo2 info2 {};
        PClassInfo info {};
        // Takes the Unicode description first, then PClassInfo2. The oldest form gives only cid,
        // category, name and cardinality.
        if (factory3 != nullptr && factory3->getClassInfoUnicode (i, &w) == kResultOk)
        {
            // The UTF-16 fields are sized by element count (kNameSize and the like) rather than
            // sizeof, which would count bytes.
            c = { hex (w.cid), text (w.category, sizeof w.category), utf8 (w.name, PClassInfo::kNameSize),
                  utf8 (w.vendor, PClassInfo2::kVendorSize), utf8 (w.version, PClassInfo2::kVersionSize),
                  utf8 (w.sdkVersion, PClassInfo2::kVersionSize), split (text (w.subCategories, sizeof w.subCategories), '|'),
                  w.classFlags, w.cardinality };
        }
        else if (factory2 != nullptr && factory2->getClassInfo2 (i, &info2) == kResultOk)
        {
            c = { hex (info2.cid), text (info2.category, sizeof info2.category), text (info2.name, sizeof info2.name),
                  text (info2.vendor, sizeof info2.vendor), text (info2.version, sizeof info2.version),
                  text (info2.sdkVersion, sizeof info2.sdkVersion),
                  split (text (info2.subCategories, sizeof info2.subCategories), '|'), info2.classFlags, info2.cardinality };
        }
        else if (factory.getClassInfo (i, &info) == kResultOk)
        {
            c.cid = hex (info.cid);
            c.category = text (info.category, sizeof info.category);
            c.name = text (info.name, sizeof info.name);
            c.cardinality = info.cardinality;
        }
        else
        {
            ok = false;
        }
        module.classes.push_back (c);
    }

    if (factory3 != nullptr)
        factory3->release();
    if (factory2 != nullptr)
        factory2->release();
    return ok;
}

// JSON5 as the SDK's tool lays it out: two spaces a level, every member and
// every element followed by a comma.
class Writer
{
public:
    // depth counts open brackets. open writes its bracket on the current line, and each key or
    // element starts a new indented line. close steps back a level first, so the closing bracket
    // lines up with the line that opened it.
    explicit Writer (std::ostream& o) : out (o) {}

    void open (char bracket) { out << bracket; ++depth; }
    void close (char bracket)
    {
        --depth;
        newline();
        out << bracket;
    }
    void key (const char* name)
    {
        newline();
        out << '"' << name << "\": ";
    }
    void element() { newline(); }
    void string (const std::string& s)
    {
        out << '"';
        // Only quotes and backslashes are escaped; every other byte passes through unchanged.
        for (char c : s)
            out << (c == '"' || c == '\\' ? "\\" : "") << c;
        out << '"';
    }
    template <typename Number>
    void number (Number n) { out << n; }
    void boolean (bool b) { out << (b ? "true" : "false"); }
    void comma() { out << ','; }

private:
    // At depth 2 this writes a newline and four spaces.
    void newline() { out << '\n' << std::string ((size_t) depth * 2, ' '); }

    std::ostream& out;
    int depth = 0;
};

void writeJson (const Module& m, const std::string& version, std::ostream& out)
{
    Writer w (out);
    // Both helpers always end with a comma, as the layout requires after every member.
    const auto member = [&w] (const char* name, const std::string& value) {
        w.key (name);
        w.string (value);
        w.comma();
    };
    const auto flag = [&w] (const char* name, bool value) {
        w.key (name);
        w.boolean (value);
        w.comma();
    };

    w.open ('{');
    member ("Name", m.name);
    member ("Version", version);
    w.key ("Factory Info");
    w.open ('{');
    member ("Vendor", text (m.factory.vendor, sizeof m.factory.vendor));
    member ("URL", text (m.factory.url, sizeof m.factory.url));
    member ("E-Mail", text (m.factory.email, sizeof m.factory.email));
    w.key ("Flags");
    w.open ('{');
    flag ("Unicode", (m.factory.flags & PFactoryInfo::kUnicode) != 0);
    flag ("Classes Discardable", (m.factory.flags & PFactoryInfo::kClassesDiscardable) != 0);
    flag ("Component Non Discardable", (m.factory.flags & PFactoryInfo::kComponentNonDiscardable) != 0);
    // Closing Flags and then Factory Info, each followed by its comma.
    w.close ('}');
    w.comma();
    w.close ('}');
    w.comma();
    w.key ("Classes");
    w.open ('[');
    for (const auto& c : m.classes)
    {
        w.element();
        w.open ('{');
        member ("CID", c.cid);
        member ("Category", c.category);
        member ("Name", c.name);
        member ("Vendor", c.vendor);
        member ("Version", c.version);
        member ("SDKVersion", c.sdkVersion);
        // "Sub Categories" is left out entirely when a class has none.
        if (! c.subCategories.empty())
        {
            w.key ("Sub Categories");
            w.open ('[');
            for (const auto& s : c.subCategories)
            {
                w.element();
                w.string (s);
                w.comma();
            }
            w.close (']');
            w.comma();
        }
        w.key ("Class Flags");
        w.number (c.flags);
        w.comma();
        w.key ("Cardinality");
        w.number (c.cardinality);
        w.comma();
        w.key ("Snapshots");
        // An empty list still gets its closing bracket on a line of its own.
        w.open ('[');
        w.close (']');
        w.comma();
        w.close ('}');
        w.comma();
    }
    w.close (']');
    w.comma();
    w.close ('}');
}

int fail (const std::string& message)
{
    std::cerr << "ferrik_vst3_moduleinfo: " << message << "\n";
    return 1;
}

} // namespace

int main (int argc, char** argv)
{
    if (argc != 4)
        return fail ("usage: ferrik_vst3_moduleinfo <bundle.vst3> <version> <output.json>");

    std::error_code error;
    // canonical fails when the path does not exist. It also resolves links, so the stem below is
    // the bundle's real name.
    const auto bundle = std::filesystem::canonical (argv[1], error);
    if (error)
        return fail (std::string ("no bundle at ") + argv[1]);
    const auto name = bundle.stem().string();
    // For "Synth.vst3" this is Contents/x86_64-linux/Synth.so.
    const auto library = bundle / "Contents" / "x86_64-linux" / (name + ".so");

    // RTLD_NOW resolves every symbol at load, so unresolved ones fail here. RTLD_LOCAL keeps the
    // module's symbols out of the global scope.
    void* handle = dlopen (library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        return fail (std::string ("cannot load ") + library.string() + ": " + dlerror());

    using Entry = bool (*) (void*);
    using Exit = bool (*)();
    using GetFactory = IPluginFactory* (*)();
    const auto entry = (Entry) dlsym (handle, "ModuleEntry");
    const auto exit = (Exit) dlsym (handle, "ModuleExit");
    const auto getFactory = (GetFactory) dlsym (handle, "GetPluginFactory");
    if (entry == nullptr || exit == nullptr || getFactory == nullptr)
        return fail (library.string() + " lacks a VST3 entry point");
    // ModuleEntry gets the library handle and must succeed before the factory is requested.
    if (! entry (handle))
        return fail ("ModuleEntry failed");

    Module module;
    module.name = name;
    bool ok = false;
    if (auto* factory = getFactory())
    {
        ok = readFactory (*factory, module);
        // The factory reference is released before ModuleExit, and dlclose runs last. ModuleExit
        // runs whether or not the read succeeded.
        factory->release();
    }
    exit();
    dlclose (handle);
    if (! ok)
        return fail ("cannot read the factory of " + library.string());

    std::ostringstream json;
    // The JSON is built in memory, so nothing is written unless the factory was read in full.
    writeJson (module, argv[2], json);

    const std::filesystem::path target (argv[3]);
    std::filesystem::create_directories (target.parent_path());
    // Writing to "<target>.part" and renaming it over the target means the output file appears
    // only once it is whole.
    const auto temporary = target.string() + ".part";
    {
        std::ofstream file (temporary, std::ios::binary | std::ios::trunc);
        file << json.str();
        // Checked while the stream is still open. It closes at the end of this scope, before the
        // rename.
        if (! file)
            return fail ("cannot write " + temporary);
    }
    std::filesystem::rename (temporary, target);
    return 0;
}
