// The saver's texts.
#include "saver/texts.h"

#include <windows.h>

namespace veltrane {
namespace {

const Texts kGerman = {
    L"Diashow-Einstellungen",
    L"&Sekunden je Bild:",
    L"&Reihenfolge:",
    L"Wie gepackt",
    L"Zuf\u00e4llig",
    L"OK",
    L"Abbrechen",
    L"Bitte eine Zahl von 1 bis 3600 eingeben.",
    L"Keine Bilder zum Anzeigen gefunden.",
    L"Der Datenordner dieses Bildschirmschoners wurde nicht gefunden.",
};

const Texts kEnglish = {
    L"Slide show settings",
    L"&Seconds per picture:",
    L"&Order:",
    L"As packed",
    L"Shuffled",
    L"OK",
    L"Cancel",
    L"Please enter a number from 1 to 3600.",
    L"No pictures to show.",
    L"The data folder of this screen saver was not found.",
};

}  // namespace

const Texts& CurrentTexts() {
    LANGID language = GetUserDefaultUILanguage();
    return PRIMARYLANGID(language) == LANG_GERMAN ? kGerman : kEnglish;
}

}  // namespace veltrane
