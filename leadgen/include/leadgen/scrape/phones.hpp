#pragma once
// Japanese telephone and fax numbers in page text. Pure functions; safe from any thread.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace leadgen {

struct PhoneNumbers {
    std::vector<std::string> phones;  // display forms ("078-123-4567"), first occurrence first
    std::vector<std::string> faxes;   // display forms of fax numbers that are not phones
};

// The numbers in `text`, which is normalised first (normalize_text). A number is one of the
// shapes "(0AA)BBB-CCCC", "0AA(BBB)CCCC", "0AA-BBB-CCCC" (separators "-", "." or one white-space
// character) or ten to eleven bare digits, not touching a digit or "-", whose digits form a valid
// Japanese number (ten digits "0[1-9]...", or eleven starting 050, 070, 080, 090 or 0800). It is a
// fax when a fax keyword comes after the last telephone keyword within the 15 characters before
// it. Within one text the first display form of a number is kept.
PhoneNumbers extract_phone_numbers(std::string_view text);

// An ordered map from a number's digits to its display form, filled across pages. A later form
// replaces the stored one only when it has "-" and the stored one has none.
class NumberBook {
  public:
    void add(std::string_view display);
    bool contains_digits(const std::string& digits) const { return index_.count(digits) > 0; }
    // Display forms in first-insertion order.
    const std::vector<std::pair<std::string, std::string>>& entries() const { return entries_; }

  private:
    std::vector<std::pair<std::string, std::string>> entries_;  // digits, display form
    std::unordered_map<std::string, std::size_t> index_;        // digits -> position in entries_
};

// The digits of `text`.
std::string digits_of(std::string_view text);

}  // namespace leadgen
