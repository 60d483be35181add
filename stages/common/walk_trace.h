#pragma once
// The stages' walk trace: where player 0 is, for the runs that follow him.
#include <string>

// "walks at X Y Z" of player 0's place; empty while there is no player 0.
std::string PlayerZeroWalkText();
