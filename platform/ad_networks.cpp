/*
 * Turns the ad enums into fixed names and holds the code behind two value types: an error's log
 * text and a request gathered through a builder. The name functions return views of string
 * literals, so a result stays valid for the whole run and needs no copy.
 */
#include "platform/ad_networks.h"

namespace hauler {

std::string_view adSizeName(AdSize size) {
  switch (size) {
    case AdSize::Banner: return "Banner";
    case AdSize::MediumRectangle: return "MediumRectangle";
  }
  // A value outside the enumerators, such as a cast integer, falls out of the switch and ends
  // here. With no default label, a compiler can warn when a new enumerator lacks a case.
  return "?";
}

std::string_view adPositionName(AdPosition position) {
  switch (position) {
    case AdPosition::Top: return "Top";
    case AdPosition::TopLeft: return "TopLeft";
    case AdPosition::TopRight: return "TopRight";
    case AdPosition::Bottom: return "Bottom";
    case AdPosition::BottomLeft: return "BottomLeft";
    case AdPosition::BottomRight: return "BottomRight";
    case AdPosition::Center: return "Center";
  }
  return "?";
}

std::string_view adErrorKindName(AdErrorKind kind) {
  switch (kind) {
    case AdErrorKind::Internal: return "Internal";
    case AdErrorKind::InvalidRequest: return "InvalidRequest";
    case AdErrorKind::NetworkError: return "NetworkError";
    case AdErrorKind::NoFill: return "NoFill";
    case AdErrorKind::NotReady: return "NotReady";
    case AdErrorKind::AlreadyUsed: return "AlreadyUsed";
    case AdErrorKind::AnotherAdShowing: return "AnotherAdShowing";
  }
  return "?";
}

// An empty message leaves the kind alone, with no trailing separator: NoFill without a message
// gives just "NoFill".
std::string AdError::text() const {
  std::string out(adErrorKindName(kind));
  if (!message.empty()) {
    out += ": ";
    out += message;
  }
  return out;
}

AdRequest::Builder& AdRequest::Builder::addKeyword(std::string keyword) {
  keywords_.push_back(std::move(keyword));
  return *this;
}

// A repeated key overwrites the earlier value, whereas addKeyword keeps duplicates in call order.
AdRequest::Builder& AdRequest::Builder::addExtra(std::string key, std::string value) {
  extras_[std::move(key)] = std::move(value);
  return *this;
}

// Copies both collections instead of moving them, so the builder keeps its contents and can be
// extended and built again without changing requests already made.
AdRequest AdRequest::Builder::build() const {
  AdRequest request;
  request.keywords_ = keywords_;
  request.extras_ = extras_;
  return request;
}

// The overloads of this name are chosen by enum type, so the same enumerator name, such as
// Internal, can occur in each enum without a clash.
std::string_view secondaryErrorName(SecondaryInitError kind) {
  switch (kind) {
    case SecondaryInitError::Internal: return "Internal";
    case SecondaryInitError::InvalidArgument: return "InvalidArgument";
    case SecondaryInitError::NetworkError: return "NetworkError";
  }
  return "?";
}

std::string_view secondaryErrorName(SecondaryLoadError kind) {
  switch (kind) {
    case SecondaryLoadError::NotInitialised: return "NotInitialised";
    case SecondaryLoadError::Internal: return "Internal";
    case SecondaryLoadError::InvalidArgument: return "InvalidArgument";
    case SecondaryLoadError::NoFill: return "NoFill";
    case SecondaryLoadError::NetworkError: return "NetworkError";
    case SecondaryLoadError::Timeout: return "Timeout";
  }
  return "?";
}

std::string_view secondaryErrorName(SecondaryShowError kind) {
  switch (kind) {
    case SecondaryShowError::NotInitialised: return "NotInitialised";
    case SecondaryShowError::NotReady: return "NotReady";
    case SecondaryShowError::VideoPlayerError: return "VideoPlayerError";
    case SecondaryShowError::InvalidArgument: return "InvalidArgument";
    case SecondaryShowError::NetworkError: return "NetworkError";
    case SecondaryShowError::AlreadyShowing: return "AlreadyShowing";
    case SecondaryShowError::Internal: return "Internal";
  }
  return "?";
}

std::string_view showCompletionName(ShowCompletion completion) {
  switch (completion) {
    case ShowCompletion::Skipped: return "Skipped";
    case ShowCompletion::Completed: return "Completed";
    case ShowCompletion::Error: return "Error";
  }
  return "?";
}

}  // namespace hauler
