#pragma once

// The item index of a choice that is not the answer `code`: the first
// prefecture's, or the second's where the answer is the first. The tests
// answer wrongly with it.
inline int WrongFor(int code) {
    return code == 1 ? 2 : 1;
}
