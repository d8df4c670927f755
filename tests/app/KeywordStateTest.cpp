// Whose the keyword list is, what of it is unsaved, and which list an expansion left.

#include "app/KeywordState.h"

#include <gtest/gtest.h>

namespace tarnel::test {
namespace {

using namespace Qt::StringLiterals;

// KeywordState does not hold the window's text; changed() and isExpanded() are given it and
// compare. That is why "start text" and "typed" take no steps at all and still differ in their
// result.
TEST(KeywordState, ChangedAgainstTheFileOrTheOriginalOfAnExpansion)
{
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; they work on the
        // fresh state made for their row.
        void (*steps)(KeywordState&);
        QString now; // the list in the window afterwards
        bool changed;
        bool expanded;
    };
    const Case cases[] = {
        { "start text", [](KeywordState&) {}, u"Phrasen"_s, false, false },
        { "typed", [](KeywordState&) {}, u"kaffee"_s, true, false },
        { "loaded", [](KeywordState& s) { s.stored(u"a"_s, u"kaffee"_s); }, u"kaffee"_s, false, false },
        { "loaded, then expanded",
            [](KeywordState& s) {
                // After an expansion the list before it decides: "kaffee" is stored, so "wie
                // kaffee" counts as expanded but not as unsaved.
                s.stored(u"a"_s, u"kaffee"_s);
                s.expanded(u"kaffee"_s, u"wie kaffee"_s, u"Fragen"_s);
            },
            u"wie kaffee"_s, false, true },
        { "loaded, expanded, edited",
            [](KeywordState& s) {
                s.stored(u"a"_s, u"kaffee"_s);
                s.expanded(u"kaffee"_s, u"wie kaffee"_s, u"Fragen"_s);
            },
            u"wie kaffee\r\nneu"_s, true, true },
        { "typed, then expanded",
            [](KeywordState& s) { s.expanded(u"tee"_s, u"wie tee"_s, u"Fragen"_s); }, u"wie tee"_s, true, true },
        { "expanded, taken back by undo",
            [](KeywordState& s) {
                // Undo makes no call here. The text alone, equal to the original again, ends the
                // expanded state.
                s.stored(u"a"_s, u"kaffee"_s);
                s.expanded(u"kaffee"_s, u"wie kaffee"_s, u"Fragen"_s);
            },
            u"kaffee"_s, false, false },
        { "typed, expanded, original saved",
            [](KeywordState& s) {
                // Saving the original stores "tee", so nothing is unsaved, yet the window still
                // shows the expanded list.
                s.expanded(u"tee"_s, u"wie tee"_s, u"Fragen"_s);
                s.storedOriginal(u"a"_s);
            },
            u"wie tee"_s, false, true },
        { "expanded list saved",
            [](KeywordState& s) {
                // Storing the expanded text itself makes it the new base, and it no longer counts
                // as an expansion.
                s.expanded(u"tee"_s, u"wie tee"_s, u"Fragen"_s);
                s.stored(u"a"_s, u"wie tee"_s);
            },
            u"wie tee"_s, false, false },
        { "expanded, then emptied",
            [](KeywordState& s) {
                s.stored(u"a"_s, u"kaffee"_s);
                s.expanded(u"kaffee"_s, u"wie kaffee"_s, u"Fragen"_s);
                // replaced() gives up the expansion, so the empty list is measured against the
                // stored "kaffee" and counts as changed.
                s.replaced();
            },
            QString(), true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeywordState state(u"Phrasen"_s);
        c.steps(state);
        EXPECT_EQ(state.changed(c.now), c.changed);
        EXPECT_EQ(state.isExpanded(c.now), c.expanded);
    }
}

// The caption follows the latest expansion, but the original stays "kaffee". If "wie kaffee" took
// its place, the last check would find a list that differs from the stored one.
TEST(KeywordState, ASecondExpansionKeepsTheListBeforeTheFirst)
{
    KeywordState state;
    state.stored(u"a"_s, u"kaffee"_s);
    state.expanded(u"kaffee"_s, u"wie kaffee"_s, u"Fragen"_s);
    state.expanded(u"wie kaffee"_s, u"wie kaffee berlin"_s, u"Städte"_s);
    EXPECT_EQ(state.original(), u"kaffee"_s);
    EXPECT_EQ(state.expansionCaption(), u"Städte"_s);
    EXPECT_FALSE(state.changed(u"wie kaffee berlin"_s));
}

TEST(KeywordState, OnlyTheProjectLoadedOrSavedLastIsCurrent)
{
    KeywordState state;
    // The text the project field starts with is not a project yet.
    EXPECT_FALSE(state.isCurrent(u"Projekte"_s));
    state.stored(u"a"_s, u"x"_s);
    state.stored(u"b"_s, u"y"_s);
    EXPECT_FALSE(state.isCurrent(u"a"_s));
    EXPECT_TRUE(state.isCurrent(u"b"_s));
    // Forgetting a project that is not the current one changes nothing; forgetting "b" below
    // leaves none.
    state.forget(u"a"_s);
    EXPECT_TRUE(state.isCurrent(u"b"_s));
    state.forget(u"b"_s);
    EXPECT_FALSE(state.currentProject().has_value());
}

} // namespace
} // namespace tarnel::test
