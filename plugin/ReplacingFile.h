#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// A file that replaces `target` only once it is complete. The data goes to a
// new, uniquely named sibling created exclusively (O_EXCL, never following a
// link), and commit() renames that sibling over the target. So nothing planted
// under the target's name (a symlink or hard link in a shared directory) can
// redirect the write, and a failed or interrupted write never leaves a partial
// file under the target's name. An uncommitted sibling is removed by discard()
// or the destructor.
class ReplacingFile
{
public:
    explicit ReplacingFile (const juce::File& target);
    ~ReplacingFile();

    bool isOpen() const { return fd >= 0; }
    const juce::File& getTarget() const { return target; }
    const juce::File& getSibling() const { return sibling; }

    // Why the sibling could not be created or renamed (strerror text), or empty.
    const juce::String& getError() const { return error; }

    // A seekable stream over the sibling. It does not own the file; delete it
    // before commit(). A failed write makes commit() fail.
    std::unique_ptr<juce::OutputStream> createStream();

    // Closes the sibling and renames it over the target (optionally syncing the
    // data to disk first). False if any write, the sync or the rename failed;
    // the sibling is then kept unless discard() is called.
    bool commit (bool syncToDisk);

    // Closes and removes the sibling if it was not committed.
    void discard();

    // Closes the sibling and leaves it on disk under its own name (for when the
    // rename failed but the data is complete); returns it.
    juce::File keepSibling();

private:
    class Stream;

    juce::File target, sibling;
    int fd = -1;
    bool writeFailed = false;
    bool released = false; // renamed or kept: no longer ours to remove
    juce::String error;

    JUCE_DECLARE_NON_COPYABLE (ReplacingFile)
};
