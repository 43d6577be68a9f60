#pragma once
// UI widgets. Each has a screen rectangle: an anchor on the screen (0,0 top
// left, 1,1 bottom right), an offset from it and a size, in points of a
// 1280x720 reference screen that the front-end scales to the window.

#include <string>

#include "platform/assets.h"
#include "platform/component.h"
#include "platform/ref.h"

namespace hauler {

struct ScreenRect {
  float anchorX = 0.5f, anchorY = 0.5f;
  float x = 0, y = 0;  // offset of the rectangle's centre from the anchor
  float width = 100, height = 40;
  bool operator==(const ScreenRect&) const = default;
};

// Written in scene files as {"anchor": [x, y], "offset": [x, y], "size": [w, h]}.
template <>
struct FieldCodec<ScreenRect> : PlainCopy<ScreenRect> {
  static bool read(FieldSource& s, ScreenRect& v);
};

class Widget : public Component {
 public:
  ScreenRect rect;
  int layer = 0;  // higher layers draw on top

 protected:
  template <class T>
  static void describeWidget(TypeBuilder<T>& t) {
    t.field("rect", &Widget::rect).field("layer", &Widget::layer);
  }
};

class TextLabel : public Widget {
 public:
  static void describe(TypeBuilder<TextLabel>& t);
  std::string text;
  float fontSize = 24;
  Color color{1, 1, 1, 1};
};

class ValueSlider : public Widget {
 public:
  static void describe(TypeBuilder<ValueSlider>& t);
  float value = 0, minValue = 0, maxValue = 1;
};

class ImageWidget : public Widget {
 public:
  static void describe(TypeBuilder<ImageWidget>& t);
  Sprite sprite;
  Color color{1, 1, 1, 1};
  float angle = 0;  // degrees, turning the image clockwise on screen about its centre
};

// What a button calls: a method of a component of the target object, with
// an optional text or integer argument.
struct MethodBinding {
  Ref<SceneObject> target;
  std::string component;
  std::string method;
  MethodArg arg;

  [[nodiscard]] bool empty() const { return method.empty(); }
};

template <>
struct FieldCodec<MethodBinding> {
  static constexpr bool kReferences = true;
  static bool read(FieldSource& s, MethodBinding& v);
  static void copy(const MethodBinding& from, MethodBinding& to, const CopyRemap& remap);
  static bool same(const MethodBinding& a, const MethodBinding& b, const CopyRemap& remap) {
    return remap.map(a.target.get()) == b.target.get() && a.component == b.component && a.method == b.method &&
           a.arg == b.arg;
  }
};

class ButtonWidget : public Widget {
 public:
  static void describe(TypeBuilder<ButtonWidget>& t);

  // A click while the button is live and interactable calls onClick.
  bool click();
  // Press and release, as an on-screen pedal needs.
  bool press();
  bool release();

  bool interactable = true;
  std::string label;
  Sprite sprite;
  MethodBinding onClick, onPress, onRelease;

 private:
  bool call(const MethodBinding& binding, const char* field);
};

}  // namespace hauler
