#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class TUnlURLLabel;

// The About box: product name, version "Ver1.9.7", a notice and a link label whose click
// opens its own text as a web address with the desktop's default handler.
class TfmAbout : public QDialog {
    Q_OBJECT
  public:
    // mainCaption becomes the box's caption (the main window's caption).
    explicit TfmAbout(const QString& mainCaption, QWidget* parent = nullptr);
    ~TfmAbout() override;

    // The version label (its text becomes "Ver1.9.7" before the box is shown).
    QLabel* versionLabel() const { return m_version; }
    // The link label; its text is the address opened on a click.
    TUnlURLLabel* linkLabel() const { return m_link; }

    // The web address the link label shows and opens.
    static QString linkAddress();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QString m_mainCaption;
    QLabel* m_version = nullptr;
    TUnlURLLabel* m_link = nullptr;
};
