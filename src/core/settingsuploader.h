#pragma once

// What sends the client settings to the service. Settings creates one
// through its uploader factory while uploading is enabled and owns it; the
// request reads the values from Settings when it is sent.
class SettingsUploader
{
public:
    virtual ~SettingsUploader() = default;

    // A call is in flight; a change made now travels with the next upload.
    virtual bool isBusy() const = 0;
    // Starts one upload of the current values.
    virtual void upload() = 0;
};
