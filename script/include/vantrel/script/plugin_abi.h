/* The contract between the setup engine and a plug-in library: the one export "RunTimeExecute".
 * Plain C, so that plug-in authors can include this header from C or C++ with any compiler.
 *
 *   int32_t RunTimeExecute(intptr_t window, const char* variables, const char* arguments,
 *                          VantrelPluginProgress progress, intptr_t context, char* result);
 *
 * window     handle of the dialog window on screen, as an integer (0 when none).
 * variables  every script variable as comma text: name, value, name, value, ... Items holding a
 *            comma, a double quote, a blank or a control character are enclosed in double quotes
 *            with inner quotes doubled. Texts are 8-bit, in the system code page; line breaks
 *            inside values are CR LF.
 * arguments  the command's argument text, as the setup author wrote it (not expanded).
 * progress   may be called from any thread while RunTimeExecute runs, with a percentage (0 to 100)
 *            and a status text (NULL or "" clears the status line). It returns 0 once the user has
 *            asked to stop: the plug-in should then give up and return soon. Otherwise 1.
 * context    opaque; pass it through unchanged when asked for it, never interpret it.
 * result     see the two-call protocol.
 *
 * Two-call protocol. The engine calls RunTimeExecute twice with the same arguments:
 *   1. result == NULL: do the work and return the length in bytes of the result text, without
 *      its terminating zero, or -1 on failure.
 *   2. result != NULL, a buffer of (that length + 1) bytes: copy the result text and its
 *      terminating zero into it and return the same length.
 * The result text is the complete set of variables after the plug-in's work, in the same comma
 * text form as "variables". The engine stores every pair whose value differs from what it handed
 * over (and every new name); a variable missing from the result keeps its value, so a plug-in
 * cannot delete variables. An empty result text leaves every variable as it was (and fails the
 * command when the script asks to abort on errors).
 *
 * The engine treats the call as failed (as if -1 had been returned, leaving every variable
 * unchanged) when: the first call returns a negative length or one above 256 MiB; the second call
 * returns anything but the announced length; the buffer holds no terminating zero within the
 * announced length + 1; or the text is not well-formed comma text with an even number of items.
 *
 * Calling convention: __stdcall on 32-bit Windows (export it undecorated, e.g. with a .def file or
 * -Wl,--kill-at), the platform's only convention on 64-bit Windows. The export is looked up by the
 * exact name "RunTimeExecute". Exceptions must not leave the library.
 */
#ifndef VANTREL_SCRIPT_PLUGIN_ABI_H
#define VANTREL_SCRIPT_PLUGIN_ABI_H

#include <stdint.h>

#if defined(_WIN32) && !defined(_WIN64)
#define VANTREL_PLUGIN_CALL __stdcall
#else
#define VANTREL_PLUGIN_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t(VANTREL_PLUGIN_CALL* VantrelPluginProgress)(int32_t percent, const char* text);

typedef int32_t(VANTREL_PLUGIN_CALL* VantrelRunTimeExecute)(intptr_t window, const char* variables,
                                                             const char* arguments, VantrelPluginProgress progress,
                                                             intptr_t context, char* result);

#define VANTREL_PLUGIN_EXPORT_NAME "RunTimeExecute"
/* The largest result length the engine accepts. */
#define VANTREL_PLUGIN_MAX_RESULT (256 * 1024 * 1024)

#ifdef __cplusplus
}
#endif

#endif /* VANTREL_SCRIPT_PLUGIN_ABI_H */
