/*
 * Gives each test its own exposed window: SetUp builds and shows it, the finders reach its widgets
 * by object name, and TearDown closes and destroys it while the message box seam is still in
 * place.
 */
#pragma once

// A shown StartWindow with a recording message box, for the window tests.

#include "message_box.h"
#include "start_window.h"
#include "twips.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace velmora {

inline constexpr int kPositiveTabIndex = 0;
inline constexpr int kNegativeTabIndex = 1;
inline constexpr int kAboutTabIndex = 2;

class StartWindowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    form_ = std::make_unique<StartWindow>();
    form_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
  }

  void TearDown() override {
    form_->close();
    form_.reset();
  }

  template <class T = QWidget>
  T* Find(const char* name) const {
    T* widget = form_->findChild<T*>(QLatin1String(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }

  QLineEdit* Box(const char* name) const { return Find<QLineEdit>(name); }
  QLineEdit* Box(int array, int index) const {
    // Box(1, 3) looks up "Text1_3". The byte array is kept in a local because constData() points
    // into it while Find runs.
    const QByteArray name = QStringLiteral("Text%1_%2").arg(array).arg(index).toLatin1();
    return Find<QLineEdit>(name.constData());
  }
  QTabWidget* Tabs() const { return Find<QTabWidget>("SSTab1"); }

  void ShowTab(int index) const {
    Tabs()->setCurrentIndex(index);
    QApplication::processEvents();
  }

  int Px(int twips) const { return TwipsToPixels(form_.get(), twips); }

  std::unique_ptr<StartWindow> form_;
  RecordingMessageBox recorder_;
  // Declared after recorder_, whose address it takes: members are destroyed in reverse order, so
  // the recorder outlives the seam.
  ScopedMessageBoxSeam seam_{&recorder_};
};

}  // namespace velmora
