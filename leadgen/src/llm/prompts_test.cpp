/*
 * Table-driven checks of two text helpers: one turns a lead's event label and dates into trigger
 * text, the other puts values into a template. Each row streams its input into the failure
 * message, so a broken case can be told from its neighbours.
 */
#include "leadgen/llm/prompts.hpp"

#include <gtest/gtest.h>

#include "placeholders.hpp"

namespace leadgen {
namespace {

// An empty label gives empty text even when both dates are set. Otherwise change_date wins over
// update_date, and with neither date the label stands without brackets.
TEST(TriggerTextTest, LabelWithTheFirstDateThatIsSet) {
    struct Case {
        const char* event_label;
        const char* change_date;
        const char* update_date;
        const char* expected;
    };
    const Case cases[] = {
        {"", "2025-01-15", "2025-01-20", ""},
        {"新規設立", "", "", "新規設立"},
        {"本店移転", "2025-01-15", "2025-01-20", "本店移転（2025-01-15）"},
        {"本店移転", "", "2025-01-20", "本店移転（2025-01-20）"},
    };
    for (const auto& c : cases) {
        Lead lead;
        lead.event_label = c.event_label;
        lead.change_date = c.change_date;
        lead.update_date = c.update_date;
        EXPECT_EQ(trigger_text(lead), c.expected)
            << c.event_label << "/" << c.change_date << "/" << c.update_date;
    }
}

TEST(FillPlaceholdersTest, OnePassOverTheTemplateOnly) {
    // The value of a looks like a placeholder itself, so a second scan would turn {a}-{b} into
    // B-B.
    const PlaceholderValues values = {{"a", "{b}"}, {"b", "B"}, {"empty", ""}};
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"{a}-{b}", "{b}-B"},              // an inserted value is not scanned again
        {"{a}{a}", "{b}{b}"},              // every occurrence
        {"{{b}}", "{B}"},                  // a brace before a placeholder stays
        {"{unknown} {b", "{unknown} {b"},  // unknown and unclosed braces stay
        {"x{empty}y}", "xy}"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(fill_placeholders(c.text, values), c.expected) << c.text;
}

}  // namespace
}  // namespace leadgen
