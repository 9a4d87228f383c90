#include "vantrel/dialogs/template_store.h"

#include <gtest/gtest.h>

namespace vantrel::dialogs {
namespace {

TEST(TemplateStore, FirstRegistrationWins) {
  TemplateStore store;
  store.RegisterTemplate("welcome.dfm", "Label1", "Welcome to $TITLE$");
  // The second binding passes the expanded text the control shows by now; the template stays.
  store.RegisterTemplate("welcome.dfm", "Label1", "Welcome to Demo");
  store.RegisterTemplate("WELCOME.DFM", "label1", "other spelling");
  EXPECT_EQ(store.LookupTemplate("welcome.dfm", "Label1"), "Welcome to $TITLE$");
  EXPECT_EQ(store.LookupTemplate("Welcome.dfm", "LABEL1"), "Welcome to $TITLE$");
  // The caption is stored under the dialog key twice.
  store.RegisterTemplate("welcome.dfm", "welcome.dfm", "$TITLE$ Setup");
  EXPECT_EQ(store.LookupTemplate("welcome.dfm", "welcome.dfm"), "$TITLE$ Setup");
  EXPECT_EQ(store.LookupTemplate("welcome.dfm", "Label2"), "");
  EXPECT_EQ(store.LookupTemplate("licence.dfm", "Label1"), "");
  // The key is "dialog.component": a full stop inside a name does not make two keys meet.
  store.RegisterTemplate("a.b", "c", "first");
  store.RegisterTemplate("a", "b.c", "second");
  EXPECT_EQ(store.LookupTemplate("a.b", "c"), "first");
}

TranslationTable GermanTable() {
  return {{"welcome.dfm", "WELCOME.DFM", "welcome.dfm", "welcome.dfm"},
          {"Label1", "label1", "Label2", "Button1"},
          {"Willkommen bei $TITLE$", "second row never used", "", "&Weiter"}};
}

TEST(TemplateStore, TranslationPreference) {
  struct Case {
    bool languageActive;
    const char* component;
    const char* registered;
    const char* expectedTemplate;
    const char* expectedTranslation;
  };
  const Case cases[] = {
      // A language: the first matching row (ignoring case) becomes the template.
      {true, "Label1", "Welcome to $TITLE$", "Willkommen bei $TITLE$", "Willkommen bei $TITLE$"},
      {true, "BUTTON1", "&Next", "&Weiter", "&Weiter"},
      // An empty translation (a text the language lacks) keeps the definition's text.
      {true, "Label2", "Read this", "Read this", "Read this"},
      // No row: the lookup falls back to the template.
      {true, "Label3", "Untranslated", "Untranslated", "Untranslated"},
      // No language: the definition's text is stored; the lookup still reads the table.
      {false, "Label1", "Welcome to $TITLE$", "Welcome to $TITLE$", "Willkommen bei $TITLE$"},
  };
  for (const Case& c : cases) {
    TemplateStore store;
    store.SetTranslations(GermanTable(), c.languageActive);
    store.RegisterTemplate("welcome.dfm", c.component, c.registered);
    EXPECT_EQ(store.LookupTemplate("welcome.dfm", c.component), c.expectedTemplate) << c.component;
    EXPECT_EQ(store.LookupTranslation("welcome.dfm", c.component), c.expectedTranslation) << c.component;
  }
}

TEST(TemplateStore, RaggedTranslationListsAndClear) {
  TemplateStore store;
  store.SetTranslations({{"welcome.dfm", "welcome.dfm"}, {"Label1", "Label2"}, {"Hallo"}}, true);
  store.RegisterTemplate("welcome.dfm", "Label2", "Hello");
  EXPECT_EQ(store.LookupTemplate("welcome.dfm", "Label2"), "Hello");
  EXPECT_EQ(store.LookupTranslation("welcome.dfm", "Label1"), "Hallo");

  store.Clear();
  EXPECT_FALSE(store.LanguageActive());
  EXPECT_EQ(store.LookupTemplate("welcome.dfm", "Label2"), "");
  EXPECT_EQ(store.LookupTranslation("welcome.dfm", "Label1"), "");
}

}  // namespace
}  // namespace vantrel::dialogs
