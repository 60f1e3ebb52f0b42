#pragma once

// The state of one question of a quiz run.
struct QuizItem {
    bool correct = false;
    int pointID = 0;
    bool shown = false;
};
