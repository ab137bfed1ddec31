#pragma once
// Test builds only (platform/test_hooks.hpp): when KOVANTA_SHELL_TEST_SCRIPT is set, its text runs
// as the body of an async function in the page after the first load has finished, and the result is
// printed on standard output as one line "test-script: <JSON>" (or "test-script-error: <message>").
// The window tests use it to drive the page; a build without test hooks ignores the variable.
typedef struct _WebKitWebView WebKitWebView;

namespace shell {

void start_test_script_if_asked(WebKitWebView* view);

}  // namespace shell
