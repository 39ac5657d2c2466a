#pragma once

// Ends the process at once, as a crash would, leaving no core file behind.
[[noreturn]] void endAbruptly();
