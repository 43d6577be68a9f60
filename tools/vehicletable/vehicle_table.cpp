/*
 * Reads the trucks out of the level scene, has each one measured and prints the figures as a
 * Markdown table against their targets. tableRows() turns the fixed class list into trial setups,
 * measure() runs them, and printTable() and onTarget() judge the results by the same ranges. The
 * scene is needed only in the first step; after that each row carries its own setup and target.
 */
#include "tools/vehicletable/vehicle_table.h"

#include <cstdio>

#include "app/game_components.h"
#include "engine/runtime.h"
#include "platform/physics.h"
#include "platform/world.h"

namespace hauler {

namespace {

// truck and rig are only labels for the printed table; object and towed are looked up by name in
// the scene, so they must match it exactly.
struct ClassRow {
  const char* truck;
  const char* object;  // the class's first truck in the level scene
  const char* rig;
  const char* towed;  // the child it tows in this row, or nullptr
  VehicleTarget target;
};

// Targets per class and rig: 0-50 km/h, top speed, braking from 50 km/h,
// turning circle kerb to kerb.
const ClassRow kClasses[] = {
    {"Small truck", "Truck0", "alone", nullptr, {{6, 8}, {85, 95}, {0, 20}, {0, 14}}},
    {"Big truck", "Truck3", "alone", nullptr, {{8, 10}, {75, 85}, {0, 20}, {0, 18}}},
    {"Big truck", "Truck3", "with trailer", "OwnTrailer", {{10, 14}, {75, 85}, {0, 28}, {0, 22}}},
    {"Oil tanker", "Truck6", "alone", nullptr, {{8, 10}, {70, 80}, {0, 20}, {0, 18}}},
    {"Oil tanker", "Truck6", "with tank", "OwnTank", {{10, 14}, {70, 80}, {0, 28}, {0, 22}}},
};

// Looks at direct children only, which keeps a part's local position relative to the truck itself.
SceneObject* childNamed(const SceneObject& o, const char* name) {
  for (int i = 0; i < o.childCount(); ++i)
    if (o.child(i)->name() == name) return o.child(i);
  return nullptr;
}

// The towed child as the trials build it, or nothing when it is not a body
// on a kingpin with free axles.
std::optional<TrialTowed> towedOf(const SceneObject& part) {
  // All four components are required, since each supplies a part of the trial: mass, box, axle
  // tuning, and the joint's anchor and limits.
  const auto* body = part.get<PhysicsBody>();
  const auto* box = part.get<BoxCollider>();
  const auto* axles = part.get<VehicleDriveController>();
  const auto* joint = part.get<PhysicsJoint>();
  if (!body || !box || !axles || !joint) return std::nullopt;
  return TrialTowed{part.localPosition(), body->mass,    box->size,           box->center,
                    axles->tuning(),      joint->anchor, joint->lowerDegrees, joint->upperDegrees};
}

// Depth first with its own stack. The last root and the last child are popped first, so if two
// objects share a name, the one in the later root is returned. The world keeps ownership of the
// result.
SceneObject* findAnywhere(const World& world, const std::string& name) {
  std::vector<SceneObject*> stack;
  for (const auto& r : world.roots()) stack.push_back(r.get());
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    if (o->name() == name) return o;
    for (int i = 0; i < o->childCount(); ++i) stack.push_back(o->child(i));
  }
  return nullptr;
}

std::string format(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", v);
  return text;
}

// A low end of 0 means there is only an upper limit: {0, 20} prints as "≤ 20.0", {6, 8} as
// "6.0–8.0".
std::string range(FigureRange r) {
  if (r.low <= 0) return "≤ " + format(r.high);
  return format(r.low) + "–" + format(r.high);
}

// The unrounded value is tested, not the printed one: 10.04 shows as 10.0, but it is 10.04 that
// must hold.
std::string cell(float v, FigureRange r) { return format(v) + (r.holds(v) ? "" : " ✗") + " (" + range(r) + ")"; }

}  // namespace

// All or nothing: any failure returns an empty list with error set and drops the rows already
// collected, so a caller can take an empty list as failure.
std::vector<TableRow> tableRows(const std::filesystem::path& contentDir, std::string& error) {
  RuntimeOptions o;
  o.registerComponents = registerAllComponents;
  Runtime rt(std::move(o));
  if (!rt.scenes().loadBuildList(contentDir / "build.json", error) || !rt.load("GamePlay", &error)) return {};
  std::vector<TableRow> rows;
  for (const ClassRow& c : kClasses) {
    const SceneObject* truck = findAnywhere(rt.world(), c.object);
    // A missing truck leaves both pointers null, so the one test below covers a missing object and
    // a missing component.
    const auto* controller = truck ? truck->get<VehicleDriveController>() : nullptr;
    const auto* box = truck ? truck->get<BoxCollider>() : nullptr;
    if (!controller || !box) {
      error = std::string("the level scene GamePlay has no ") + c.object +
              " with a VehicleDriveController and a BoxCollider";
      return {};
    }
    TableRow row{c.truck, c.rig, {controller->tuning(), box->size, box->center, std::nullopt}, c.target};
    if (c.towed) {
      const SceneObject* part = childNamed(*truck, c.towed);
      // A child that is absent and one that lacks a component both end as nullopt and share the
      // error below. Without this check the row would be measured as a truck alone under a towing
      // label.
      row.setup.towed = part ? towedOf(*part) : std::nullopt;
      if (!row.setup.towed) {
        error = std::string("the level scene GamePlay has no ") + c.object + "/" + c.towed +
                " with a PhysicsBody, a BoxCollider, a VehicleDriveController and a PhysicsJoint";
        return {};
      }
    }
    rows.push_back(row);
  }
  return rows;
}

// Uses the same holds() as cell(), so a row is on target exactly when none of its cells shows ✗.
bool MeasuredRow::onTarget() const {
  const VehicleTarget& t = row.target;
  return t.zeroTo50Seconds.holds(figures.zeroTo50Seconds) && t.topSpeedKmh.holds(figures.topSpeedKmh) &&
         t.brakeFrom50Metres.holds(figures.brakeFrom50Metres) &&
         t.turningCircleMetres.holds(figures.turningCircleMetres);
}

// One trial for each row, in the same order; a truck listed alone and with its trailer is measured
// twice, as two setups.
std::vector<MeasuredRow> measure(const std::vector<TableRow>& rows) {
  std::vector<MeasuredRow> out;
  for (const TableRow& r : rows) out.push_back({r, measureVehicle(r.setup)});
  return out;
}

void printTable(const std::vector<MeasuredRow>& rows, std::ostream& out) {
  out << "| Truck | Rig | Mass (kg) | 0–50 km/h (s) | Top speed (km/h) | Braking from 50 km/h (m) | Turning circle (m) "
         "|\n"
      << "|---|---|---|---|---|---|---|\n";
  for (const MeasuredRow& m : rows) {
    const VehicleTarget& t = m.row.target;
    const VehicleFigures& f = m.figures;
    // The mass of the whole rig: a truck of 8000 towing 4000 prints 12000.0, and alone it prints
    // 8000.0.
    const float mass = m.row.setup.tuning.mass + (m.row.setup.towed ? m.row.setup.towed->mass : 0);
    // The cells must keep the order and number of the header's columns, as nothing else ties a
    // figure to its heading.
    out << "| " << m.row.truck << " | " << m.row.rig << " | " << format(mass) << " | "
        << cell(f.zeroTo50Seconds, t.zeroTo50Seconds) << " | " << cell(f.topSpeedKmh, t.topSpeedKmh) << " | "
        << cell(f.brakeFrom50Metres, t.brakeFrom50Metres) << " | " << cell(f.turningCircleMetres, t.turningCircleMetres)
        << " |\n";
  }
}

}  // namespace hauler
