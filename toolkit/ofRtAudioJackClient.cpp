// RtAudio keeps its JACK client to itself. It sits in the first field of the
// JACK API's stream handle (RtAudio 5.2's JackHandle), reached here through
// the access that a derived class has to protected members.
#include "ofRtAudioJackClient.h"

#include <RtAudio.h>

#include <string>

namespace {

struct RtAudioInside : RtAudio {
    static RtApi* api(RtAudio& audio) { return audio.*(&RtAudioInside::rtapi_); }
};

struct RtApiInside : RtApi {
    static void* streamHandle(RtApi& api) { return (api.*(&RtApiInside::stream_)).apiHandle; }
};

}  // namespace

jack_client_t* ofRtAudioJackClient(RtAudio& audio) {
    if (RtAudio::getVersion() != "5.2.0" || audio.getCurrentApi() != RtAudio::UNIX_JACK || !audio.isStreamOpen())
        return nullptr;
    RtApi* api = RtAudioInside::api(audio);
    void* handle = api ? RtApiInside::streamHandle(*api) : nullptr;
    return handle ? *static_cast<jack_client_t**>(handle) : nullptr;
}
