#pragma once
// What the display component tells the image set, on the window's thread.
// The image list registers with TDXDraw::AddListener when the form is made.

class IDXDrawListener {
public:
    virtual ~IDXDrawListener() = default;
    // The display has been initialised: the images may be loaded.
    virtual void DXDrawInitialized() = 0;
    // The surfaces have been made (end of initialisation) or restored (after
    // lost surfaces): build or rebuild the images in the display's format.
    virtual void DXDrawSurfacesReady() = 0;
    // The display is being finalised: release the images.
    virtual void DXDrawFinalizing() = 0;
};
