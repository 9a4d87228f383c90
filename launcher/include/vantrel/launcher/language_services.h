#pragma once
// What the run's language reaches Windows through: the support folder's files, the language
// window, the user's language and the process-wide message table.

#include <functional>

#include "vantrel/launcher/language_selection.h"

namespace vantrel::launcher {

// translationsLoaded receives the lists of every newly loaded language (the dialog templates take
// them); empty: nobody needs them. The language of a maintenance run is not known yet: the setup
// cache that remembers it is not read by this engine, so such runs start without one.
LanguageServices WindowsLanguageServices(std::function<void(const TranslationLists&)> translationsLoaded);

}  // namespace vantrel::launcher
