#pragma once
// The Skarnhold field's people, kept as task pointers.
// provisional: replaced when the hub fields are built.

// Forgets the four people tasks (the task pool is being rebuilt).
void ClearSkarnholdNpcTable();
