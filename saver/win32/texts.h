// The saver's texts in German and English, chosen by the system's UI
// language (German for every German locale, English otherwise).
#pragma once

namespace veltrane {

struct Texts {
    const wchar_t* settingsCaption;  // the settings dialog's title
    const wchar_t* secondsLabel;
    const wchar_t* orderLabel;
    const wchar_t* orderPacked;
    const wchar_t* orderShuffled;
    const wchar_t* fitLabel;
    const wchar_t* fits[3];          // as SlideFit: fit, fill, centre
    const wchar_t* transitionLabel;
    const wchar_t* transitions[4];   // as SlideTransition: fade, cut, slide, wipe
    const wchar_t* motionLabel;
    const wchar_t* motions[2];       // as SlideMotion: none, pan-zoom
    const wchar_t* ok;
    const wchar_t* cancel;
    const wchar_t* secondsRange;     // shown when the seconds are out of range; a format
                                     // with the lowest and the highest as its two %d
    const wchar_t* noPictures;       // drawn on the screen when nothing can be shown
    const wchar_t* noFolder;         // the settings dialog's note when no data folder exists
    const wchar_t* notStored;        // shown when the settings cannot be stored
};

// The texts for the current user's UI language.
const Texts& CurrentTexts();

}  // namespace veltrane
