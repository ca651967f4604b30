#pragma once

#include <QLabel>

#include <functional>

// A label that opens its address when clicked: blue, underlined, with a hand cursor.
class TUnlURLLabel : public QLabel {
    Q_OBJECT
  public:
    using OpenAction = std::function<void(const QString& url)>;

    explicit TUnlURLLabel(QWidget* parent = nullptr);

    // Stores the address and makes it the caption.
    void SetURL(const QString& url);
    QString URL() const { return url; }

    // The system's "open" action for an address; replaceable (tests record the address).
    void SetOpenAction(OpenAction action) { open = std::move(action); }

    // What a click does: the owner's click handling, then the address is opened.
    void activate();

  signals:
    // The owner's click handling; runs before the address is opened.
    void clicked();

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QString url;
    OpenAction open;
};
