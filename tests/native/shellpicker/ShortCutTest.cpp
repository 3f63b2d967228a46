/*
 * Checks the two-way conversion between shortcut text and ShortCut codes. TextToShortCut must
 * accept key names in any letter case and modifiers in any order, and it must return 0 for text it
 * cannot read. ShortCutToText must write modifiers in the fixed order Shift, Ctrl, Alt, and each
 * name KeyName gives for codes 8 to 255 must parse back to the same code.
 */
#include "shellpicker/core/ShortCut.h"

#include <gtest/gtest.h>

using namespace shellpicker::core;

TEST(ShortCut, ParsesKeyNamesAndModifiersInAnyOrder) {
    struct Case {
        const char* text;
        ShortCut want;
    };
    const Case cases[] = {
        {"Ctrl+A", scCtrl | 'A'},
        {"Del", 46},
        {"del", 46},
        {"F5", 116},
        {"F24", 135},
        {"Shift+Ctrl+X", scShift | scCtrl | 'X'},
        {"ctrl+shift+x", scShift | scCtrl | 'X'},
        {"^V", scCtrl | 'V'},
        {"Alt+Shift+Enter", scAlt | scShift | 13},
        {"BkSp", 8},
        {"PgDn", 34},
        {"#300", 300},
        {"5", '5'},  // the main-keyboard digit wins over the keypad's
        {"Ctrl+0", scCtrl | '0'},
        {"", 0},
        {"Ctrl+", 0},
        {"Nonsense", 0},
        {"Ctrl+F25", 0},
        {"Shift+Foo", 0},
    };
    // The streamed text names the failing case, because several inputs share an expected value of
    // 0.
    for (const auto& c : cases) EXPECT_EQ(TextToShortCut(c.text), c.want) << c.text;
}

TEST(ShortCut, NamesKeysWithModifiersInFixedOrder) {
    struct Case {
        ShortCut sc;
        const char* want;
    };
    const Case cases[] = {
        {46, "Del"},   {scAlt | scCtrl | scShift | 'Q', "Shift+Ctrl+Alt+Q"},
        {96, "0"},     {112, "F1"},
        {13, "Enter"}, {200, "#200"},
        {39, "Right"},
    };
    for (const auto& c : cases) EXPECT_EQ(ShortCutToText(c.sc), c.want);
    // Every name of the table reads back as its own code, except the keypad digits.
    for (unsigned key = 8; key < 256; ++key) {
        // Codes 96 to 105 are named by plain digits, and a digit parses to the main-keyboard code.
        // For example, ShortCutToText(96) is "0", which reads back as '0' and not as 96.
        if (key >= 96 && key <= 105) continue;
        EXPECT_EQ(TextToShortCut(KeyName(key)), key) << KeyName(key);
    }
}
