#pragma once
// Lets the event loop catch up in window tests.

namespace wintest {

// Runs pending events and deferred deletions (those the deletions post too).
void settle();

}  // namespace wintest
