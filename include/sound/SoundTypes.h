#pragma once

// The four sound channels; the value is the channel's index in cl_Sound.
enum en_Channel {
    CHANNEL_MUSIC = 0,
    CHANNEL_SPEECH = 1,   // also movie sound
    CHANNEL_EFFECTS = 2,
    CHANNEL_MENU = 3,     // interface sounds
};

enum en_PlaybackResult {
    PLAYBACK_FINISHED = 0,  // played to its end
    PLAYBACK_STOPPED = 1,   // stopped before its end
};

// How a soft stop ends a sound made of several files.
enum en_FadeType {
    FADE_NONE = 0,
    FADE_OUT_THEN_END = 1,
    FADE_CROSS_TO_END = 2,
};
