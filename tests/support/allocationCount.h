// A count of heap allocations through operator new, so that a test can show
// that a steady frame or audio block makes none. Linking this library
// replaces every form of operator new and delete in the program (plain,
// array, nothrow, sized, aligned) over malloc and free: replacing only some
// would pair, say, the runtime's nothrow new with our delete, which
// AddressSanitizer reports as a mismatch.
#pragma once

// Allocations since the program started, made by every thread.
long processAllocations();
// Allocations since the program started, made by the calling thread.
long threadAllocations();
