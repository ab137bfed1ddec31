#pragma once
// The failures of a language-model call. Messages are Japanese and never contain the API key.
#include <stdexcept>

namespace leadgen {

// Generation failed for this item; the caller skips the item and goes on.
class LlmError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Later calls would fail too (bad key, quota used up, no model left); the caller stops generating.
class LlmFatalError : public LlmError {
  public:
    using LlmError::LlmError;
};

}  // namespace leadgen
