#pragma once
// The Machine of a real Windows system, over the 8-bit (A) Win32 calls.
//
// Bitness: "x64" opens every registry key in the 64-bit view and "Win32" in the 32-bit view (no
// view flag on 32-bit Windows). A 32-bit engine on 64-bit Windows also switches file-system
// redirection of the calling thread off in "x64" and back on in "Win32"; the 64-bit engine has no
// redirection to switch. The object starts in "Win32".
//
// Where machine.h leaves a choice open, this implementation answers:
//   - FolderIsEmpty and KeyIsEmpty: false for a folder or key that does not exist (or cannot be
//     looked into), so that nobody removes what they could not see.
//   - ListFiles: the files of the folder in listing order, then each sub-folder's (depth first);
//     sub-folders that are links (reparse points) are not entered.
//   - FormatFileTime: "" for a time the system cannot convert.
//   - CopyFile cancelled by its callback: the system's code (ERROR_REQUEST_ABORTED) and no target;
//     an exception thrown by the callback cancels the copy and is rethrown once the system call has
//     returned. The callback always sees the final total: where the system copies without calling
//     it (Wine does), it is called once after the copy, and a stop then still removes the target.
//   - WriteFile rewrites an existing file in place: hidden and system files too, attributes kept.
//   - AppendFile does not flush the disk cache: once WriteFile returns the bytes belong to the
//     system, which keeps them when this process is killed; only a power cut could lose them.
//   - CreateShortcut: an HRESULT of the Win32 facility comes back as its Win32 code, any other
//     HRESULT as its 32-bit value (ErrorText reads both).

#include <memory>

#include "vantrel/native/machine.h"

namespace vantrel::native::win {

std::shared_ptr<Machine> MakeWindowsMachine();

}  // namespace vantrel::native::win
