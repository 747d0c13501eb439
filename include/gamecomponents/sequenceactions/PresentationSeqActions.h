#pragma once

// Registers the speech, text, sound, camera, fade, movie, eye-sweep and visual-state action
// kinds with the sequence factory; the game components do it for their lifetime.
void RegisterPresentationSeqActions();
void UnregisterPresentationSeqActions();
