#pragma once
// The objects that the application object owns but whose own classes are
// still to come: the engine's dialogs. The application reaches them through
// this small interface, made by its factory (AppFactory.h). When the real
// class lands, the application owns it directly and its interface here goes.

namespace Brisk {

class BriskAppBase;
class Widget;

// An engine widget whose ownership the application can take over (dialogs
// handed back for deferred deletion). Only its destructor matters here.
class DeletableWidget {
public:
    virtual ~DeletableWidget() = default;
};

// A dialog as the application keeps it: its id, size, modality and result,
// and the engine widget that shows it (null for a dialog that is not one:
// the application then keeps it out of the widget tree).
class DialogPort : public DeletableWidget {
public:
    virtual int DialogId() const = 0;
    virtual int Width() const = 0;
    // The height the dialog needs when laid out at this width.
    virtual int PreferredHeight(int width) = 0;
    virtual void Resize(int x, int y, int width, int height) = 0;
    virtual bool IsModal() const = 0;
    virtual int Result() const = 0;
    virtual void SetResult(int result) = 0;
    virtual Widget* AsWidget() { return nullptr; }
};

}  // namespace Brisk
