#pragma once
// Task system.

// The shared empty function: default exec, display and destructor of a task
// and the no-op callback wherever one is required.
void NullFunction();
