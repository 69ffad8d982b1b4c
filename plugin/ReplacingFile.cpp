/*
 * Writes data into a new hidden sibling of the target and, on commit, renames that sibling over
 * the target, so the target changes only as a whole. The constructor opens the sibling.
 * createStream hands out a Stream that writes through the same descriptor and sets the owner's
 * writeFailed flag on error. commit syncs if asked, closes and renames, while discard and
 * keepSibling end the object's claim on the sibling. The fields are shared state: fd of -1 means
 * closed, and released means the sibling must not be unlinked. Streams must be deleted before
 * commit closes the descriptor.
 */
#include "ReplacingFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class ReplacingFile::Stream : public juce::OutputStream
{
public:
    // Holds a reference to the owner's writeFailed flag, so the stream must not outlive its
    // ReplacingFile.
    Stream (int fileDescriptor, bool& failedFlag) : fd (fileDescriptor), failed (failedFlag) {}

    // Nothing to flush: each write goes straight to the descriptor.
    void flush() override {}

    bool setPosition (juce::int64 newPosition) override
    {
        // position changes only on success, so a failed seek leaves getPosition at the old offset.
        if (::lseek (fd, (off_t) newPosition, SEEK_SET) < 0)
            return false;
        position = newPosition;
        return true;
    }

    juce::int64 getPosition() override { return position; }

    bool write (const void* data, size_t numBytes) override
    {
        auto* bytes = static_cast<const char*> (data);
        while (numBytes > 0)
        {
            // write may take fewer bytes than asked, so the loop advances by what was taken. A
            // return of 0 counts as failure, which keeps the loop from spinning.
            const auto done = ::write (fd, bytes, numBytes);
            if (done < 0 && errno == EINTR)
                continue;
            if (done <= 0)
            {
                // Setting the shared flag makes commit fail even if the caller ignores this return
                // value.
                failed = true;
                return false;
            }
            bytes += done;
            numBytes -= (size_t) done;
            position += done;
        }
        return true;
    }

private:
    int fd;
    bool& failed;
    juce::int64 position = 0;
};

ReplacingFile::ReplacingFile (const juce::File& targetFile) : target (targetFile)
{
    const auto dir = target.getParentDirectory();
    std::random_device device;
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

    // The sibling's name is new and unpredictable; O_EXCL refuses any name that
    // exists already (a planted link included), in which case we draw again.
    for (int attempt = 0; attempt < 64 && fd < 0; ++attempt)
    {
        juce::String suffix;
        for (int i = 0; i < 10; ++i)
            suffix << letters[device() % (sizeof (letters) - 1)];
        const auto candidate = dir.getChildFile ("." + target.getFileName() + "." + suffix);
        fd = ::open (candidate.getFullPathName().toRawUTF8(),
                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        // Only a name clash is worth another draw. Any other error, such as a missing directory,
        // ends the loop.
        if (fd >= 0)
            sibling = candidate;
        else if (errno != EEXIST)
            break;
    }
    if (fd < 0)
        error = std::strerror (errno);
}

ReplacingFile::~ReplacingFile()
{
    discard();
}

std::unique_ptr<juce::OutputStream> ReplacingFile::createStream()
{
    if (fd < 0)
        return {};
    return std::make_unique<Stream> (fd, writeFailed);
}

bool ReplacingFile::commit (bool syncToDisk)
{
    if (fd < 0)
        return false;
    // The descriptor is closed even after a failed write, and fd is set to -1 so discard never
    // closes it twice.
    bool ok = ! writeFailed;
    if (ok && syncToDisk && ::fsync (fd) != 0)
        ok = false;
    if (::close (fd) != 0)
        ok = false;
    fd = -1;
    if (! ok)
    {
        // errno comes from whichever of fsync or close failed.
        error = writeFailed ? juce::String ("write failed") : juce::String (std::strerror (errno));
        return false;
    }
    // rename() replaces the directory entry itself: a link at the target's name
    // is swapped out, never written through.
    if (std::rename (sibling.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
    {
        error = std::strerror (errno);
        return false;
    }
    // released is set only after a successful rename. After a failed rename the sibling stays
    // ours, and discard or the destructor removes it.
    released = true;
    return true;
}

void ReplacingFile::discard()
{
    if (fd >= 0)
    {
        ::close (fd);
        fd = -1;
    }
    // A default File means no sibling was ever created, so there is nothing to unlink.
    if (! released && sibling != juce::File())
    {
        ::unlink (sibling.getFullPathName().toRawUTF8());
        sibling = juce::File();
    }
}

juce::File ReplacingFile::keepSibling()
{
    if (fd >= 0)
    {
        ::close (fd);
        fd = -1;
    }
    // Marking the sibling released keeps the destructor from removing it.
    released = true;
    return sibling;
}
