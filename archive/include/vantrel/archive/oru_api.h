#pragma once
// The public interface of the archive library "oru.lib": a DLL that the launcher imports at load
// time under that file name. The calls and the entry layout are fixed by the launcher and the media
// commands; everything else about the library is its own business.
//
// All texts are 8-bit, zero-terminated, in the system code page. Exports use the Windows calling
// convention (WINAPI) and undecorated names on both architectures.

#include <stdint.h>

#ifdef _WIN32
#define ORU_CALL __stdcall
#ifdef ORU_BUILDING_LIBRARY
#define ORU_API __declspec(dllexport)
#else
#define ORU_API __declspec(dllimport)
#endif
#else
#define ORU_CALL
#define ORU_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

// One listed entry: 48 bytes on both architectures.
typedef struct OruEntry {
  union {
    const char* name;  // entry path inside the archive, "\"-separated
    uint64_t namePad;
  };
  uint64_t unpackedSize;  // offset 8
  uint64_t packedSize;    // offset 16
  uint64_t reserved;      // offset 24
  uint32_t fileTimeLow;   // offset 32: FILETIME of the entry (UTC)
  uint32_t fileTimeHigh;
  uint32_t attributes;    // offset 40: Windows file attributes (FILE_ATTRIBUTE_DIRECTORY for folders)
  uint32_t crc32;         // offset 44
} OruEntry;

// Asks for a password: copy at most bufferSize - 1 characters plus a terminating zero into buffer
// and answer 1, or answer 0 when there is none.
typedef int32_t(ORU_CALL* OruPasswordCallback)(char* buffer, int32_t bufferSize);
// Progress: the entry being written and the bytes done and total over the whole extraction.
// Answer 1 to continue, 0 to stop (the extraction then fails).
typedef int32_t(ORU_CALL* OruProgressCallback)(const char* fileName, int64_t bytesDone, int64_t bytesTotal);
// Told about each entry before it is written; answer 1 to go on, 0 to stop.
typedef int32_t(ORU_CALL* OruNotifyCallback)(const char* fileName);
// Asked when a target file exists and the caller did not ask for plain replacement.
typedef int32_t(ORU_CALL* OruOverwriteCallback)(const char* fileName);

enum {
  kOruOverwriteKeep = 1,     // keep the existing file
  kOruOverwriteThis = 2,     // replace this one
  kOruOverwriteKeepAll = 3,  // keep every existing file from now on
  kOruOverwriteAll = 4,      // replace every existing file from now on
};

// Error codes of GetLastArchiveError.
enum {
  kOruErrorNone = 0,
  kOruErrorNotFound = 1001,         // the archive file does not exist
  kOruErrorIllegalPath = 1002,      // an entry or requested path is absolute, has a drive or climbs out
  kOruErrorUnsupported = 1003,      // not an archive, unsupported method, or wrong/missing password
  kOruErrorCorrupt = 1004,          // damaged or truncated archive; size or CRC mismatch
  kOruErrorWrite = 1005,            // a target file or folder could not be written
  kOruErrorCancelled = 1006,        // a callback answered stop
  kOruErrorBadArgument = 1007,      // a null or invalid argument, or an unknown handle
  kOruErrorEntryNotFound = 1008,    // a requested entry is not in the archive
};

// Lists the archive. reserved1, reserved3..5 must be 0. The password (may be null or empty) is used
// for encrypted archives; when it is empty and one is needed, passwordCallback is asked. On success
// *entries points to *count entries owned by the returned handle; on failure the result is 0.
ORU_API intptr_t ORU_CALL OpenListArchive(const char* archivePath, int32_t reserved1,
                                          OruPasswordCallback passwordCallback, int32_t reserved3,
                                          int32_t reserved4, int32_t reserved5, const char* password,
                                          OruEntry** entries, int32_t* count);

// Releases a listing and its entries.
ORU_API void ORU_CALL CloseListArchive(intptr_t handle);

// Extracts the named entries (paths as listed) into destFolder, recreating their sub-folders.
// mode must be 1. askOverwrite 0 replaces existing files; 1 asks overwriteCallback (no callback
// keeps them). Returns non-zero on success.
// Every callback runs on the calling thread. notifyCallback is told about each entry in order;
// progressCallback is not called when the requested entries hold no bytes at all (a total of 0).
// passwordCallback is asked once, when an encrypted entry is requested and password is empty.
// A file is never left half-written: entries are checked (size, CRC, AES authentication code)
// before they take their name, and on failure or stop the file being written is removed.
ORU_API int32_t ORU_CALL ExtractArchive(const char* archivePath, int32_t mode, const char* destFolder,
                                        const char* const* entryNames, int32_t entryCount,
                                        int32_t askOverwrite, const char* password,
                                        OruPasswordCallback passwordCallback,
                                        OruProgressCallback progressCallback, OruNotifyCallback notifyCallback,
                                        OruOverwriteCallback overwriteCallback);

// The error code of the last failing call on this thread (0 when the last call succeeded).
ORU_API int32_t ORU_CALL GetLastArchiveError(int32_t reserved);

#ifdef __cplusplus
}  // extern "C"
static_assert(sizeof(OruEntry) == 48, "entry layout is fixed");
#endif
