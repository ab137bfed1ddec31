#pragma once
// The extractors over text that is already in UTF-16 and normalised, so that the scraper
// normalises each page once and hands the same text to every search.
#include <unicode/unistr.h>

#include <string>
#include <vector>

#include "leadgen/scrape/phones.hpp"

namespace leadgen::detail {

// extract_phone_numbers after normalize_text.
PhoneNumbers phone_numbers_in(const icu::UnicodeString& normalized);

// extract_emails after its NFKC step.
std::vector<std::string> emails_in(const icu::UnicodeString& nfkc_text);

// find_sales_refusal over the same text.
std::string sales_refusal_in(const icu::UnicodeString& normalized);

}  // namespace leadgen::detail
