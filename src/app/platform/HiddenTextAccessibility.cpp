/*
 * Puts itself between Qt's accessibility support and assistive tools so that a text field with
 * hidden text is told in bullets. Two routes are covered: a factory wraps the toolkit's interface
 * of each text input for tools that ask, and an update handler rewrites the change events sent to
 * tools unasked. Both decide by the field's echo mode at the moment of the call, and fields that
 * show their text pass through unchanged. The install function sets up both routes once.
 */
#include "app/platform/HiddenTextAccessibility.h"

#include <QAccessible>
#include <QPointer>
#include <QQuickItem>
#include <QVariant>

namespace {

// TextInput.Normal and TextInput.NoEcho aside, the field shows bullets for its text.
bool hidesItsText(const QObject *field)
{
    // inherits() also accepts types derived from the text input, and a null field counts as not
    // hiding anything.
    if (!field || !field->inherits("QQuickTextInput"))
        return false;
    const int echo = field->property("echoMode").toInt();
    return echo == 1 /* NoEcho */ || echo == 2 /* Password */ || echo == 3 /* PasswordEchoOnEdit */;
}

// What the field shows for its text: bullets (nothing for NoEcho).
QString shownText(const QObject *field)
{
    return field->property("displayText").toString();
}

// Takes only a length, so the typed characters never enter the result. A length of 3 gives three
// bullets, or an empty string under NoEcho, where the screen shows nothing either. The field's own
// password character is preferred, with U+2022 when it has none.
QString bulletsFor(const QObject *field, qsizetype length)
{
    if (field->property("echoMode").toInt() == 1)
        return QString();
    const QString bullet = field->property("passwordCharacter").toString();
    return bullet.isEmpty() ? QString(length, QChar(0x2022)) : bullet.repeated(length);
}

// The toolkit's own interface of a text field, answering the shown text instead of the text while
// the field hides it; everything else is the toolkit's.
class HiddenTextField : public QAccessibleInterface, public QAccessibleTextInterface {
public:
    HiddenTextField(QObject *field, QAccessibleInterface *toolkit)
        : m_field(field)
        , m_toolkit(toolkit)
        , m_toolkitId(QAccessible::uniqueId(toolkit))
    {
    }
    // The toolkit's interface is deleted by its id, through the cache that owns it, and not with
    // delete, which would leave the cache holding a dangling entry.
    ~HiddenTextField() override { QAccessible::deleteAccessibleInterface(m_toolkitId); }

    // The field pointer clears itself when the item is destroyed, and it is tested before the
    // toolkit's interface is asked.
    bool isValid() const override { return m_field && m_toolkit->isValid(); }
    QObject *object() const override { return m_field; }
    QWindow *window() const override { return m_toolkit->window(); }
    QList<QPair<QAccessibleInterface *, QAccessible::Relation>> relations(QAccessible::Relation match) const override
    {
        return m_toolkit->relations(match);
    }
    QAccessibleInterface *focusChild() const override { return m_toolkit->focusChild(); }
    QAccessibleInterface *childAt(int x, int y) const override { return m_toolkit->childAt(x, y); }
    QAccessibleInterface *parent() const override { return m_toolkit->parent(); }
    QAccessibleInterface *child(int index) const override { return m_toolkit->child(index); }
    int childCount() const override { return m_toolkit->childCount(); }
    int indexOfChild(const QAccessibleInterface *child) const override { return m_toolkit->indexOfChild(child); }
    QString text(QAccessible::Text t) const override
    {
        // The value is the part that holds the typed text; name, description and the rest come
        // from the toolkit.
        if (t == QAccessible::Value && hidden())
            return shownText(m_field);
        return m_toolkit->text(t);
    }
    void setText(QAccessible::Text t, const QString &text) override { m_toolkit->setText(t, text); }
    QRect rect() const override { return m_toolkit->rect(); }
    QAccessible::Role role() const override { return m_toolkit->role(); }
    QAccessible::State state() const override
    {
        QAccessible::State s = m_toolkit->state();
        // Marks the field as a password field for tools, whatever the toolkit reported.
        if (hidden())
            s.passwordEdit = true;
        return s;
    }
    QColor foregroundColor() const override { return m_toolkit->foregroundColor(); }
    QColor backgroundColor() const override { return m_toolkit->backgroundColor(); }
    void virtual_hook(int id, void *data) override { m_toolkit->virtual_hook(id, data); }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // Hands out this object, since the toolkit's text interface would answer the real text.
        // The cast matters because the result is a void pointer and the text interface is the
        // second base, at another address than the first. When the toolkit has no text interface
        // the answer is null, and the text methods below, which call it without a test, rely on
        // that.
        if (type == QAccessible::TextInterface)
            return toolkitText() ? static_cast<QAccessibleTextInterface *>(this) : nullptr;
        return m_toolkit->interface_cast(type);
    }

    // The text interface: the shown text; positions, selections and geometry are the toolkit's
    // (bullets stand one for one for the characters).
    QString text(int startOffset, int endOffset) const override
    {
        if (!hidden())
            return toolkitText()->text(startOffset, endOffset);
        // Converts an end offset to a length: text(1, 3) takes 2 characters from position 1, so a
        // field showing four bullets answers two.
        return shownText(m_field).mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override
    {
        // Must agree with the text answered above, so NoEcho gives 0 even when something has been
        // typed.
        return hidden() ? int(shownText(m_field).size()) : toolkitText()->characterCount();
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int *start, int *end) const override
    {
        // The base class works out the boundaries from this object's own characterCount() and
        // text(), so it sees bullets only. The toolkit's version would return real characters, and
        // its word boundaries would show where the blanks are. The two methods below do the same.
        return hidden() ? QAccessibleTextInterface::textBeforeOffset(offset, type, start, end)
                        : toolkitText()->textBeforeOffset(offset, type, start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int *start, int *end) const override
    {
        return hidden() ? QAccessibleTextInterface::textAfterOffset(offset, type, start, end)
                        : toolkitText()->textAfterOffset(offset, type, start, end);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int *start, int *end) const override
    {
        return hidden() ? QAccessibleTextInterface::textAtOffset(offset, type, start, end)
                        : toolkitText()->textAtOffset(offset, type, start, end);
    }
    void selection(int index, int *start, int *end) const override { toolkitText()->selection(index, start, end); }
    int selectionCount() const override { return toolkitText()->selectionCount(); }
    void addSelection(int start, int end) override { toolkitText()->addSelection(start, end); }
    void removeSelection(int index) override { toolkitText()->removeSelection(index); }
    void setSelection(int index, int start, int end) override { toolkitText()->setSelection(index, start, end); }
    int cursorPosition() const override { return toolkitText()->cursorPosition(); }
    void setCursorPosition(int position) override { toolkitText()->setCursorPosition(position); }
    QRect characterRect(int offset) const override { return toolkitText()->characterRect(offset); }
    int offsetAtPoint(const QPoint &point) const override { return toolkitText()->offsetAtPoint(point); }
    void scrollToSubstring(int start, int end) override { toolkitText()->scrollToSubstring(start, end); }
    QString attributes(int offset, int *start, int *end) const override { return toolkitText()->attributes(offset, start, end); }

private:
    // Evaluated on each call, so a field switched between hidden and plain display changes its
    // answers at once, without a new interface.
    bool hidden() const { return hidesItsText(m_field); }
    QAccessibleTextInterface *toolkitText() const { return m_toolkit->textInterface(); }

    QPointer<QObject> m_field;
    QAccessibleInterface *m_toolkit; // owned by the accessibility cache, handed back with this one
    QAccessible::Id m_toolkitId;
};

// Set while the factory below asks for the toolkit's interface. That query consults the installed
// factories again, and without the flag it would come back here without end.
bool s_askingToolkit = false;

// Consulted before the toolkit's own factory, for each class of an object from the most derived.
QAccessibleInterface *hiddenTextFieldFactory(const QString &className, QObject *object)
{
    // Returning null passes the request on to the next factory, which is how the nested query
    // reaches the toolkit's own.
    if (s_askingToolkit || className != QLatin1String("QQuickTextInput") || !qobject_cast<QQuickItem *>(object))
        return nullptr;
    s_askingToolkit = true;
    QAccessibleInterface *toolkit = QAccessible::queryAccessibleInterface(object);
    s_askingToolkit = false;
    // Without a toolkit interface there is nothing to wrap, and null leaves the object to the
    // normal lookup.
    return toolkit ? new HiddenTextField(object, toolkit) : nullptr;
}

QAccessible::UpdateHandler s_previousHandler = nullptr;
bool s_forwarding = false;

// Passes an event on to whoever would have received it: the handler that was installed before, or
// else the platform.
void forward(QAccessibleEvent *event)
{
    if (s_previousHandler) {
        s_previousHandler(event);
        return;
    }
    // The platform's own delivery is what QAccessible does without a handler.
    s_forwarding = true;
    // With the handler still in place, updateAccessibility() would call it again instead of
    // reaching the platform.
    QAccessible::UpdateHandler ours = QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    // Put back straight after delivery; otherwise later events would go out with the real text.
    QAccessible::installUpdateHandler(ours);
    s_forwarding = false;
}

// A text field's change events carry its text: for a field that hides it, the same change told
// in bullets.
void hiddenTextUpdates(QAccessibleEvent *event)
{
    QObject *field = event->object();
    if (s_forwarding || !hidesItsText(field)) {
        forward(event);
        return;
    }
    switch (event->type()) {
    case QAccessible::TextUpdated: {
        auto *update = static_cast<QAccessibleTextUpdateEvent *>(event);
        // Position and lengths are kept and only the characters change. Replacing "ab" by "xyz" at
        // position 4 is told as two bullets replaced by three at position 4. The new event lives
        // on the stack, so it is valid only until the forwarding returns.
        QAccessibleTextUpdateEvent told(field, update->changePosition(), bulletsFor(field, update->textRemoved().size()),
                                        bulletsFor(field, update->textInserted().size()));
        told.setCursorPosition(update->cursorPosition());
        forward(&told);
        return;
    }
    case QAccessible::TextInserted: {
        auto *insert = static_cast<QAccessibleTextInsertEvent *>(event);
        QAccessibleTextInsertEvent told(field, insert->changePosition(), bulletsFor(field, insert->textInserted().size()));
        // Copied from the original because the new event sets a cursor of its own, worked out from
        // the text it is given, which is empty under NoEcho.
        told.setCursorPosition(insert->cursorPosition());
        forward(&told);
        return;
    }
    case QAccessible::TextRemoved: {
        auto *removal = static_cast<QAccessibleTextRemoveEvent *>(event);
        QAccessibleTextRemoveEvent told(field, removal->changePosition(), bulletsFor(field, removal->textRemoved().size()));
        told.setCursorPosition(removal->cursorPosition());
        forward(&told);
        return;
    }
    case QAccessible::ValueChanged: {
        // The value in the original event is ignored; the field's present display text is sent
        // instead.
        QAccessibleValueChangeEvent told(field, shownText(field));
        forward(&told);
        return;
    }
    default:
        // Other kinds of event, such as focus changes, go on as they are.
        forward(event);
    }
}

} // namespace

namespace HiddenTextAccessibility {

void install()
{
    static bool installed = false;
    // A second installation would store this file's own handler as the previous one, and
    // forwarding would then call itself without end.
    if (std::exchange(installed, true))
        return;
    QAccessible::installFactory(hiddenTextFieldFactory);
    s_previousHandler = QAccessible::installUpdateHandler(hiddenTextUpdates);
}

} // namespace HiddenTextAccessibility
