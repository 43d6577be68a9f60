/*
 * Engine callbacks and the bound methods Ping and Say all end in note(), which appends
 * "label:what" to a vector supplied by the test. Recorders that share one vector leave a single
 * list in call order, so a test can compare the order of events across objects.
 */
#pragma once
// A component that writes every engine call it receives into a shared
// journal, for tests of the lifecycle and of contact delivery.

#include <string>
#include <vector>

#include "platform/script_component.h"

namespace hauler::test {

class Recorder : public ScriptComponent {
 public:
  static void describe(TypeBuilder<Recorder>& t) {
    t.field("label", &Recorder::label).method("Ping", &Recorder::Ping).method("Say", &Recorder::Say);
  }

  void onCreated() override { note("created"); }
  void onEnabled() override { note("enabled"); }
  void onDisabled() override { note("disabled"); }
  void onFirstFrame() override { note("first"); }
  void onFrame() override { note("frame"); }
  void onTriggerBegin(SceneObject& o) override { note("trigger-begin " + o.name()); }
  void onTriggerStay(SceneObject& o) override { note("trigger-stay " + o.name()); }
  void onTriggerEnd(SceneObject& o) override { note("trigger-end " + o.name()); }
  void onCollisionBegin(SceneObject& o) override { note("collision-begin " + o.name()); }
  void onCollisionEnd(SceneObject& o) override { note("collision-end " + o.name()); }
  void onDestroyed() override { note("destroyed"); }

  void Ping() { note("Ping"); }
  void Say(const std::string& text) { note("Say " + text); }

  void note(const std::string& what) {
    // Without a journal the call is dropped. The filter compares the whole text, so Say("frame")
    // is still kept, as "Say frame".
    if (journal && (recordFrames || what != "frame")) journal->push_back(label + ":" + what);
  }

  std::string label = "?";
  // Not owned: the vector must outlive its recorders, as onDestroyed() writes to it too.
  std::vector<std::string>* journal = nullptr;
  bool recordFrames = true;
};

}  // namespace hauler::test
