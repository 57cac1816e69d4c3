#pragma once
#include <windows.h>
#include <ocidl.h>
#include <wrl/client.h>

namespace trelvo::win {

/// The container's side of an embedded control: the client site it gave,
/// the in-place site, frame and document window got from that site, and how
/// far the container has activated the control. Every call to the container
/// goes through here.
class ContainerSite {
public:
    /// Takes the container's client site; null lets go of it and of
    /// everything got from it.
    void setClientSite(IOleClientSite* site);
    IOleClientSite* clientSite() const { return m_client.Get(); }

    /// The container's ambient UserMode: false in its design mode. A site
    /// that offers no ambient properties, or not this one, means run mode.
    bool readUserMode() const;

    bool inPlaceActive() const { return m_inPlace != nullptr; }
    bool uiActive() const { return m_uiActive; }

    /// Where the site puts an in-place active control: the window it lives
    /// in and its rectangles there (pixels of that window).
    struct Placement {
        HWND parent = nullptr;
        RECT position{};
        RECT clip{};
    };
    /// In-place activation, as the site allows it. `parent` and `position`
    /// are what DoVerb was given, for a site that does not say.
    HRESULT activateInPlace(HWND parent, const RECT* position, Placement& placement);
    /// UI activation: the site, its frame and its document window learn of the active object.
    void activateUi(IOleInPlaceActiveObject& active);
    void deactivateUi();
    void deactivateInPlace();

    /// The control took (true) or lost the focus (IOleControlSite::OnFocus).
    void focusChanged(bool gained);
    /// Offers a key the control does not use to the container
    /// (IOleControlSite::TranslateAccelerator): S_OK when it took it.
    HRESULT translateAccelerator(MSG& message);
    /// Asks the container to save the control.
    void saveObject();
    /// Asks the container to show the control.
    void showObject();

private:
    Microsoft::WRL::ComPtr<IOleClientSite> m_client;
    Microsoft::WRL::ComPtr<IOleInPlaceSite> m_inPlace;
    Microsoft::WRL::ComPtr<IOleInPlaceFrame> m_frame;
    Microsoft::WRL::ComPtr<IOleInPlaceUIWindow> m_document;
    bool m_uiActive = false;
};

} // namespace trelvo::win
