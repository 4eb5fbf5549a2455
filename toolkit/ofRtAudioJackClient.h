// The JACK client under an RtAudio stream, for what RtAudio does not offer:
// taking JACK's shutdown notice in place of RtAudio's own. Main thread.
#pragma once

#include <jack/jack.h>

class RtAudio;

// The open stream's JACK client, or nullptr when the stream is not on JACK
// or RtAudio is not the version whose insides this knows (5.2).
jack_client_t* ofRtAudioJackClient(RtAudio& audio);
