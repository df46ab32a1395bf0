#pragma once

// What sends the client settings to the service. Settings creates one
// through its uploader factory while uploading is enabled and owns it; the
// request reads the values from Settings when it is sent.
class SettingsUploader
{
public:
    virtual ~SettingsUploader() = default;

    // Sends the current values. While a call is in flight, one more call
    // follows it, so that a change made meanwhile reaches the service too.
    virtual void upload() = 0;
};
