#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

/// Told by a control that the user pressed it, before the control handles the press itself (before
/// a list opens, a drag starts or editing begins). An option panel answers by making its row the
/// current one. Keyboard focus may already have moved to the control when the handler runs, and the
/// handler must not delete the control synchronously.
class KVClickHandler
{
public:
    virtual void handleClickOn(QWidget *control) = 0;

protected:
    ~KVClickHandler() = default;
};

/// A control's non-owning hold on its click handler. When the handler is also a QObject, the link
/// forgets it as soon as that object is destroyed, so a control never calls a deleted panel.
class KVClickHandlerLink
{
public:
    void set(KVClickHandler *handler)
    {
        m_handler = handler;
        m_object = dynamic_cast<QObject *>(handler);
        m_guarded = m_object != nullptr;
    }
    KVClickHandler *get() const { return (m_guarded && !m_object) ? nullptr : m_handler; }
    /// Tells the handler, when there is one, that `control` was pressed.
    void notify(QWidget *control) const
    {
        if (KVClickHandler *handler = get())
            handler->handleClickOn(control);
    }

private:
    KVClickHandler *m_handler = nullptr;
    QPointer<QObject> m_object;
    bool m_guarded = false;
};
