/*
 * The key-list test slots, which Qt Test runs in declaration order.
 */
#pragma once

#include <QObject>

class TKeyListTest : public QObject {
  Q_OBJECT
 private slots:
  void navigate_data();
  void navigate();
  void keyAction_data();
  void keyAction();
  void history_data();
  void history();
  void entriesSortedWithoutCaseTwins();
};
