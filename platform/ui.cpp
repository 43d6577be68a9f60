/*
 * Reads widgets and button bindings from scene data and carries a button's actions through to game
 * methods. The codecs fill a rectangle or a binding from a field source and report malformed data
 * through it. At run time click, press and release each tell the World first, then share one path
 * that finds the bound component on the target object by type name and has the World invoke the
 * method by name.
 */
#include "platform/ui.h"

#include "platform/world.h"

namespace hauler {

namespace {

// The defaults already in a and b survive an absent member, which counts as success. A wrong
// length is reported on the member itself, so the message points at the pair and not at the whole
// rectangle.
bool readPair(FieldSource& s, const char* name, float& a, float& b) {
  FieldSource* m = s.member(name);
  if (!m) return true;  // absent members keep their defaults
  if (m->arraySize() != 2) {
    m->fail(std::string("'") + name + "' expects an array of 2 numbers");
    return false;
  }
  return readFloat(m->element(0), a) && readFloat(m->element(1), b);
}

}  // namespace

bool FieldCodec<ScreenRect>::read(FieldSource& s, ScreenRect& v) {
  // Catches a rectangle written as a bare array, which has none of the three members and would
  // otherwise pass as all defaults. An object without them is accepted and keeps its defaults.
  if (!s.member("anchor") && !s.member("offset") && !s.member("size") && s.arraySize() >= 0) {
    s.fail("expected an object with anchor, offset and size");
    return false;
  }
  return readPair(s, "anchor", v.anchorX, v.anchorY) && readPair(s, "offset", v.x, v.y) &&
         readPair(s, "size", v.width, v.height);
}

bool FieldCodec<MethodBinding>::read(FieldSource& s, MethodBinding& v) {
  FieldSource* target = s.member("target");
  FieldSource* component = s.member("component");
  FieldSource* method = s.member("method");
  if (!target || !component || !method) {
    s.fail("a button binding needs target, component and method");
    return false;
  }
  SceneObject* o = nullptr;
  if (!target->readObject(o) || !component->readText(v.component) || !method->readText(v.method)) return false;
  v.target = o;
  // Text is tried before number, so a binding that holds both passes the text and the number is
  // not read. With neither, the argument stays as it was.
  if (FieldSource* text = s.member("text")) {
    v.arg.kind = ArgKind::Text;
    return text->readText(v.arg.text);
  }
  if (FieldSource* number = s.member("number")) {
    v.arg.kind = ArgKind::Int;
    return readInt32(*number, v.arg.number);
  }
  return true;
}

// Names and argument are copied as they stand, but the target goes through the reference codec
// with the remap, since same() expects the copy to point at the mapped object.
void FieldCodec<MethodBinding>::copy(const MethodBinding& from, MethodBinding& to, const CopyRemap& remap) {
  to.component = from.component;
  to.method = from.method;
  to.arg = from.arg;
  FieldCodec<Ref<SceneObject>>::copy(from.target, to.target, remap);
}

void TextLabel::describe(TypeBuilder<TextLabel>& t) {
  describeWidget(t);
  t.field("text", &TextLabel::text).field("fontSize", &TextLabel::fontSize).field("color", &TextLabel::color);
}

void ValueSlider::describe(TypeBuilder<ValueSlider>& t) {
  describeWidget(t);
  t.field("value", &ValueSlider::value)
      .field("minValue", &ValueSlider::minValue)
      .field("maxValue", &ValueSlider::maxValue);
}

void ImageWidget::describe(TypeBuilder<ImageWidget>& t) {
  describeWidget(t);
  t.field("sprite", &ImageWidget::sprite).field("color", &ImageWidget::color).field("angle", &ImageWidget::angle);
}

void ButtonWidget::describe(TypeBuilder<ButtonWidget>& t) {
  describeWidget(t);
  t.field("interactable", &ButtonWidget::interactable)
      .field("label", &ButtonWidget::label)
      .field("sprite", &ButtonWidget::sprite)
      .field("onClick", &ButtonWidget::onClick)
      .field("onPress", &ButtonWidget::onPress)
      .field("onRelease", &ButtonWidget::onRelease);
}

// The World hears of the click whenever the button is live, even if it is not interactable or has
// nothing bound. The result tells whether the bound call went through, not whether the click was
// noticed.
bool ButtonWidget::click() {
  if (live()) world().notifyButton(*this, World::ButtonAction::Click);
  return call(onClick, "onClick");
}

bool ButtonWidget::press() {
  if (live()) world().notifyButton(*this, World::ButtonAction::Press);
  return call(onPress, "onPress");
}

bool ButtonWidget::release() {
  if (live()) world().notifyButton(*this, World::ButtonAction::Release);
  return call(onRelease, "onRelease");
}

// A button that is not live, not interactable or has no method bound is a normal state and returns
// false quietly. A binding with a method but no target or no matching component is an authoring
// fault and gets a diagnostic.
bool ButtonWidget::call(const MethodBinding& binding, const char* field) {
  if (!live() || !interactable || binding.empty()) return false;
  SceneObject* target = binding.target.get();
  if (!target) {
    world().diagnostic(*this, field, "target object is not set");
    return false;
  }
  // The first component of that type that is not destroyed takes the call; a second one of the
  // same type on the object is not reached.
  for (const auto& c : target->components())
    if (!c->destroyed() && c->typeName() == binding.component) return world().invoke(*c, binding.method, binding.arg);
  world().diagnostic(*this, field, "object '" + target->name() + "' has no " + binding.component);
  return false;
}

}  // namespace hauler
