// error_codes.cpp — codes to message identifiers and texts, errno to codes.
#include "libs/datafile/error_codes.h"

#include <cerrno>
#include <cstring>

namespace kxdb {
namespace {

// Translates failures in two directions: system errno values become result codes, and result codes
// become text. Text is reached in two steps, from the code to a message identifier with
// MessageIdOf and from there to the wording with MessageText, both by searching the one table. A
// new result code needs a row there, or it is shown as an unknown error.
struct TCodeText { int32_t code; int id; const char* text; };

// Identifiers are fixed; the wording is ours.
const TCodeText kTexts[] = {
    {0, 9715, "The operation succeeded."},
    {1, 9716, "Warning 1."},
    {2, 9717, "The directory was opened; a damaged file of it was mended."},
    {3, 9718, "The directory was opened and its master files were built."},
    {4, 9719, "The directory was created, opened and built."},
    {5, 9720, "This is the first security."},
    {6, 9721, "This is the last security."},
    {25, 9722, "No record has exactly this date; the nearest record was found."},
    {50, 9723, "Warning 50."},
    {51, 9724, "Fewer records were removed than asked."},
    {52, 9725, "The end of the data was reached before the count was read."},
    {53, 9726, "The count was filled before the end of the date range."},
    {-99, 9714, "This periodicity cannot be made from the stored data."},
    {-123, 9712, "Reserved error."},
    {-124, 9711, "An argument is not valid."},
    {-125, 9710, "No read buffer is free for this composite security."},
    {-142, 9709, "The key is not in the symbol index."},
    {-143, 9708, "The record number is out of range."},
    {-144, 9707, "A record with this date already exists."},
    {-145, 9706, "The date lies before the first record."},
    {-146, 9705, "The date lies after the last record."},
    {-147, 9704, "The records are not in date order."},
    {-148, 9703, "No record has exactly this date."},
    {-149, 9702, "The security already holds 65500 records."},
    {-150, 9701, "The result would hold more than 65500 records."},
    {-167, 9700, "The security handle is not valid for this operation."},
    {-168, 9699, "The price-fraction code is not valid."},
    {-169, 9698, "The record count or range is not valid."},
    {-170, 9697, "The fields mask is not valid."},
    {-171, 9696, "A field of the security is not valid."},
    {-172, 9695, "The periodicity of the security is not valid."},
    {-173, 9694, "The interval of the security is not valid."},
    {-174, 9693, "The time is not valid."},
    {-175, 9692, "The date is not valid."},
    {-188, 9691, "Source and destination are the same security."},
    {-189, 9690, "The security cannot be changed."},
    {-190, 9689, "The directory already holds 6000 securities."},
    {-191, 9688, "The security was not found."},
    {-192, 9687, "The security is not a composite."},
    {-193, 9686, "This is not allowed on a composite security."},
    {-194, 9685, "The security has no records."},
    {-195, 9684, "The security is a component of composite securities."},
    {-196, 9683, "The second component of the composite was not found."},
    {-197, 9682, "The first component of the composite was not found."},
    {-198, 9681, "The security already exists."},
    {-199, 9680, "A duplicate security was found while building the symbol index."},
    {-200, 9679, "The two securities differ in periodicity, interval or fields."},
    {-224, 9678, "The symbol is not valid."},
    {-225, 9677, "Both components are the same security."},
    {-247, 9676, "The file was made by a newer version of the format."},
    {-248, 9675, "The file belongs to another build of the directory."},
    {-249, 9674, "Reserved error."},
    {-250, 9673, "Reserved error."},
    {-274, 9672, "Fewer bytes were written than asked."},
    {-275, 9671, "Fewer bytes were read than asked."},
    {-292, 9670, "A file operation failed."},
    {-293, 9669, "The position lies beyond the end of the file."},
    {-294, 9668, "Access was denied."},
    {-295, 9667, "The file handle is not valid."},
    {-296, 9666, "The file was not found."},
    {-297, 9665, "Writing the file failed."},
    {-298, 9664, "Reading the file failed."},
    {-299, 9663, "Opening the file failed."},
    {-300, 9662, "The end of the file was reached."},
    {-319, 9661, "The security is locked at too low a level."},
    {-320, 9660, "The security is not locked by this program."},
    {-321, 9659, "The security is locked by another user."},
    {-322, 9658, "Too many securities are locked (24)."},
    {-323, 9657, "A byte range of a file could not be locked."},
    {-324, 9656, "The lock type or lock record is not valid."},
    {-325, 9655, "A byte range of a file is locked by someone else."},
    {-340, 9654, "A network error occurred."},
    {-341, 9653, "The files are not on the same drive."},
    {-342, 9652, "The disk is full."},
    {-343, 9651, "The medium is write-protected."},
    {-344, 9650, "The disk format is not valid."},
    {-345, 9649, "Positioning in the file failed."},
    {-346, 9648, "A sector was not found."},
    {-347, 9647, "A folder or drive operation failed."},
    {-348, 9646, "The device failed."},
    {-349, 9645, "The drive is not ready."},
    {-350, 9644, "A data error occurred."},
    {-351, 9643, "The user file is damaged."},
    {-352, 9642, "The security file is damaged."},
    {-353, 9641, "The lock file is damaged."},
    {-354, 9640, "The symbol index is damaged."},
    {-355, 9639, "A master file is damaged."},
    {-360, 9638, "No free temporary file name was found."},
    {-361, 9637, "The directory is read-only."},
    {-362, 9636, "The directory is in use by a program that does not use this library."},
    {-363, 9635, "This program's registration in the directory is gone."},
    {-364, 9634, "The directory already has 256 users."},
    {-365, 9633, "This program and user already have the directory open."},
    {-366, 9632, "The user file cannot be locked."},
    {-367, 9631, "The directory has no symbol index."},
    {-368, 9630, "The directory is already indexed."},
    {-369, 9629, "125 directories are already open."},
    {-370, 9628, "The directory is not open."},
    {-371, 9627, "The directory is already open."},
    {-372, 9626, "The folder cannot be created."},
    {-373, 9625, "The path was not found."},
    {-374, 9624, "The path is not valid."},
    {-375, 9623, "The drive is not valid."},
    {-391, 9622, "Wrong interface version."},
    {-392, 9620, "No usable temporary folder."},
    {-393, 9619, "The caller name is too short."},
    {-394, 9618, "Out of memory."},
    {-395, 9617, "Too many open files."},
    {-396, 9616, "Reserved error."},
    {-397, 9615, "This system version is not supported."},
    {-398, 9614, "The data-file library is damaged."},
    {-399, 9613, "The data-file library is already initialized."},
    {-400, 9612, "The data-file library is not initialized."},
};

}  // namespace

// Searches from the top and takes the first row with this code: -296 gives 9666. A code without a
// row, such as 7, falls through to the identifier for unknown errors.
int MessageIdOf(int32_t code) noexcept {
    for (const auto& t : kTexts)
        if (t.code == code) return t.id;
    // One above the highest identifier in the table, 9726, so it cannot be mistaken for a row;
    // MessageText answers it before searching.
    return 9727;
}

// The result points to constant text that lives as long as the program, so the caller must neither
// change nor free it. It is never null.
const char* MessageText(int message_id) noexcept {
    if (message_id == 9727) return "Unknown error.";
    // This text and the next hold a %s that the caller has to fill in. MessageIdOf never returns
    // 9728 or 9729, so they have to be asked for by number.
    if (message_id == 9728) return "Held by %s.";
    if (message_id == 9729) return "Program: %s.";
    for (const auto& t : kTexts)
        if (t.id == message_id) return t.text;
    // The identifiers have gaps: 9621 and 9713 have no row and end here with an empty string,
    // which can be printed without a null test.
    return "";
}

// The fallback lets the caller name the operation that failed, such as a read or a write, for
// causes that the list does not single out. A listed cause wins over it, so a full disk is
// reported as such whatever was being done. Pass in errno before another system call can overwrite
// it.
int32_t CodeFromErrno(int err, int32_t fallback) noexcept {
    switch (err) {
        // Zero means success even when a fallback is given, so a failure that leaves errno at 0,
        // such as a short read, has to be reported by the caller itself.
        case 0: return 0;
        case EINVAL: case ENAMETOOLONG: case E2BIG: return kErrArgument;
        // The system also gives ENOENT when a folder on the way to the file is missing, so this
        // code does not prove that the folder exists.
        case ENOENT: return kErrFileNotFound;
        // A part of the path that should be a folder is something else, so the path as a whole
        // leads nowhere.
        case ENOTDIR: return kErrPathNotFound;
        // The first is the limit of this process, the second that of the whole system; the caller
        // sees no difference.
        case EMFILE: case ENFILE: return kErrTooManyFiles;
        case EACCES: case EPERM: return kErrAccess;
        case EBADF: return kErrBadHandle;
        case ENOMEM: case EFAULT: return kErrMemory;
        // Something already stands at the path, or it is a folder where a file was wanted; neither
        // has a code of its own.
        case EEXIST: case EISDIR: return kErrFileOp;
        case ENODEV: case ENXIO: return kErrDrive;
        // Typical of removing a folder that is in use or still has files in it.
        case EBUSY: case ENOTEMPTY: return kErrFolderOp;
        // A rename cannot cross file systems; the file would have to be copied and the old one
        // deleted.
        case EXDEV: return kErrNotSameDrive;
        case EROFS: return kErrWriteProtected;
        case EIO: return kErrDevice;
        // A lock request that does not wait fails with EAGAIN when someone else holds the range.
        // On Linux EWOULDBLOCK has the same value, so adding it as another case would not compile.
        case EAGAIN: case EDEADLK: return kErrLockViolation;
        // The system has no lock to give, which says nothing about another holder; hence a code
        // apart from the violation above.
        case ENOLCK: return kErrRangeLock;
        // A used-up quota and a file at its size limit count as a full disk, since in all three
        // cases no more bytes can be written.
        case ENOSPC: case EDQUOT: case EFBIG: return kErrDiskFull;
        // ESTALE means that a file on a network file system is gone behind its open handle, so it
        // belongs with the lost connections and not with bad handles.
        case ESTALE: case ENETDOWN: case ENETUNREACH: case ENETRESET: case ECONNABORTED:
        case ECONNRESET: case ETIMEDOUT: case EHOSTUNREACH: case ENOTCONN: case EREMOTEIO:
            return kErrNetwork;
        // Reached by errno values that have no case above; the result is then as exact as the
        // fallback the caller chose.
        default: return fallback;
    }
}

}  // namespace kxdb
