// The saver's texts.
#include "saver/win32/texts.h"

#include <windows.h>

namespace veltrane {
namespace {

const Texts kGerman = {
    L"Diashow-Einstellungen",
    L"&Sekunden je Bild:",
    L"&Reihenfolge:",
    L"Der Reihe nach",
    L"Zuf\u00e4llig",
    L"Bild&gr\u00f6\u00dfe:",
    {L"Einpassen", L"Ausf\u00fcllen", L"Originalgr\u00f6\u00dfe"},
    L"\u00dc&bergang:",
    {L"\u00dcberblenden", L"Harter Schnitt", L"Schieben", L"Wischen"},
    L"Be&wegung:",
    {L"Keine", L"Schwenken und zoomen"},
    L"OK",
    L"Abbrechen",
    L"Bitte eine Zahl von %d bis %d eingeben.",
    L"Keine Bilder zum Anzeigen gefunden.",
    L"Der Datenordner dieses Bildschirmschoners wurde nicht gefunden.",
    L"Die Einstellungen konnten nicht gespeichert werden.",
};

const Texts kEnglish = {
    L"Slide show settings",
    L"&Seconds per picture:",
    L"&Order:",
    L"In order",
    L"Shuffled",
    L"&Picture size:",
    {L"Fit", L"Fill", L"Original size"},
    L"&Transition:",
    {L"Fade", L"Cut", L"Slide", L"Wipe"},
    L"&Motion:",
    {L"None", L"Pan and zoom"},
    L"OK",
    L"Cancel",
    L"Please enter a number from %d to %d.",
    L"No pictures to show.",
    L"The data folder of this screen saver was not found.",
    L"The settings could not be saved.",
};

}  // namespace

const Texts& CurrentTexts() {
    LANGID language = GetUserDefaultUILanguage();
    return PRIMARYLANGID(language) == LANG_GERMAN ? kGerman : kEnglish;
}

}  // namespace veltrane
