// The windowless classes drawn on their parent: TImage and TAeroPngImage (a picture), TShape
// (a filled outline); stand-ins without a picture of their own (TAnimate, TRzFormShape,
// TVistaGlass); and the boxed stand-ins for content Wine cannot show (THTMLViewer, TFlashFrame).
#include <algorithm>
#include <fstream>
#include <iterator>

#include "control_text.h"
#include "extended_component.h"
#include "picture_data.h"
#include "vantrel/script/ascii.h"

namespace vantrel::dialogs::win {
namespace {

// A windowless component: remembers where it is drawn so that changes repaint that part.
class WindowlessComponent : public ExtendedComponent {
 public:
  explicit WindowlessComponent(const FormObject& object) : ExtendedComponent(object) {
    // An animation's playing state, kept for the rules: nothing plays here.
    if (script::IEquals(ClassName(), "TAnimate")) DefineDefault("Active", "False");
  }

  // The area is repainted only when the base accepted the value, so a rejected property leaves the
  // parent's drawing untouched.
  bool SetProperty(std::string_view name, std::string_view text) override {
    const bool done = ExtendedComponent::SetProperty(name, text);
    if (done) Repaint();
    return done;
  }

 protected:
  // Only invalidates the component's area on its parent; the drawing itself happens later, in
  // PaintOnParent, when the parent paints.
  void Repaint() { InvalidateOnParent(); }
};

class ImageComponent : public WindowlessComponent {
 public:
  explicit ImageComponent(const FormObject& object) : WindowlessComponent(object) {
    // These flags get model values even when the definition leaves them out, so reading them
    // answers False instead of nothing.
    for (const char* flag : {"Stretch", "Center", "Transparent", "Proportional", "AutoSize"}) DefineDefault(flag, "False");
    // When the binary property is absent, or splitting or decoding it fails, picture_ stays empty:
    // nothing is drawn and Picture.Width and Picture.Height read 0.
    if (const std::vector<std::uint8_t>* data = BinaryProperty(object, "Picture.Data")) {
      if (const auto parts = SplitPictureData(*data)) picture_ = DecodePicture(parts->file);
    }
  }

  // Reads the whole file and decodes it. When the file cannot be opened or decoded, it returns
  // false and keeps the earlier picture.
  bool LoadPictureFile(const std::string& path) override {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    auto picture = DecodePicture(bytes);
    if (!picture) return false;
    picture_ = std::move(picture);
    Repaint();
    return true;
  }

  std::optional<std::string> Property(std::string_view name) const override {
    // The picture's size, for whoever lays out around it; 0 without a picture.
    if (script::IEquals(name, "Picture.Width")) return std::to_string(picture_ ? picture_->width : 0);
    if (script::IEquals(name, "Picture.Height")) return std::to_string(picture_ ? picture_->height : 0);
    return WindowlessComponent::Property(name);
  }

  // Sizing: Stretch without Proportional fills the box exactly. Proportional shrinks a picture
  // larger than the box but never enlarges a smaller one unless Stretch is also set. Example: a
  // 200x100 picture in a 100x100 box with Proportional gives scale min(0.5, 1.0) = 0.5, so it is
  // drawn at 100x50; with Center it moves down (100-50)/2 = 25 pixels.
  void PaintOnParent(HDC dc) override {
    if (!picture_ || !Shown()) return;
    const RECT bounds = ScaledBounds(Dpi());
    const int boxWidth = bounds.right - bounds.left;
    const int boxHeight = bounds.bottom - bounds.top;
    int width = picture_->width;
    int height = picture_->height;
    const bool proportional = StoredBoolean("Proportional", false);
    if (StoredBoolean("Stretch", false) || (proportional && (width > boxWidth || height > boxHeight))) {
      if (proportional) {
        // Fit inside the box keeping the picture's shape.
        const double scale = std::min(static_cast<double>(boxWidth) / width, static_cast<double>(boxHeight) / height);
        // Rounds to the nearest pixel and keeps at least one pixel, so a very thin picture does
        // not vanish.
        width = std::max(1, static_cast<int>(width * scale + 0.5));
        height = std::max(1, static_cast<int>(height * scale + 0.5));
      } else {
        width = boxWidth;
        height = boxHeight;
      }
    }
    int left = bounds.left;
    int top = bounds.top;
    if (StoredBoolean("Center", false)) {
      left += (boxWidth - width) / 2;
      top += (boxHeight - height) / 2;
    }
    // The bitmap is selected into a memory DC to serve as the blend's source; without that DC
    // nothing is drawn.
    platform::UniqueMemoryDc memory(::CreateCompatibleDC(dc));
    if (!memory) return;
    const HGDIOBJ previous = ::SelectObject(memory.get(), picture_->bitmap.get());
    // The clip is saved and narrowed to the bounds, so a picture larger than its box is cut at the
    // box's edge. RestoreDC then gives the parent its clip back.
    const int saved = ::SaveDC(dc);
    ::IntersectClipRect(dc, bounds.left, bounds.top, bounds.right, bounds.bottom);
    // The constant alpha of 255 with AC_SRC_ALPHA leaves the transparency to the per-pixel alpha
    // of the decoded bitmap.
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::SetStretchBltMode(dc, HALFTONE);
    ::AlphaBlend(dc, left, top, width, height, memory.get(), 0, 0, picture_->width, picture_->height, blend);
    ::RestoreDC(dc, saved);
    ::SelectObject(memory.get(), previous);
  }

 private:
  std::optional<DecodedPicture> picture_;
};

class ShapeComponent : public WindowlessComponent {
 public:
  explicit ShapeComponent(const FormObject& object) : WindowlessComponent(object) {
    DefineDefault("Shape", "stRectangle");
    DefineDefault("Brush.Color", "clWhite");
    DefineDefault("Brush.Style", "bsSolid");
    DefineDefault("Pen.Color", "clBlack");
    DefineDefault("Pen.Style", "psSolid");
    DefineDefault("Pen.Width", "1");
  }

  bool SetProperty(std::string_view name, std::string_view text) override {
    // Colours and the pen width are checked before they are stored. Unreadable text returns false,
    // leaving the model and the drawing as they were.
    if ((script::IEquals(name, "Brush.Color") || script::IEquals(name, "Pen.Color")) && !ColorFromText(text)) return false;
    if (script::IEquals(name, "Pen.Width") && !ParseInteger(text)) return false;
    return WindowlessComponent::SetProperty(name, text);
  }

  void PaintOnParent(HDC dc) override {
    if (!Shown()) return;
    RECT bounds = ScaledBounds(Dpi());
    const std::string shape = StoredText("Shape");
    const bool noBrush = StoredText("Brush.Style") == "bsClear";
    const bool noPen = StoredText("Pen.Style") == "psClear";
    // The pen width is clamped to at least 1, so a stored 0 or negative width still draws a
    // one-pixel outline.
    const int penWidth = std::max<int>(1, static_cast<int>(StoredInteger("Pen.Width", 1)));
    // A stored colour that cannot be read falls back to black for the pen and white for the brush,
    // matching the defaults.
    const std::uint32_t penColor = ColorFromText(StoredText("Pen.Color")).value_or(0);
    const std::uint32_t brushColor = ColorFromText(StoredText("Brush.Color")).value_or(0xFFFFFF);
    // With psClear or a no-colour value there is no pen; the stock NULL_PEN is selected in its
    // place below.
    platform::UniqueGdiObject pen(noPen || IsNoColor(penColor) ? nullptr
                                                                : ::CreatePen(PS_INSIDEFRAME, penWidth, ColorRef(penColor)));
    platform::UniqueGdiObject brush(noBrush || IsNoColor(brushColor) ? nullptr : ::CreateSolidBrush(ColorRef(brushColor)));
    const HGDIOBJ oldPen = ::SelectObject(dc, pen ? pen.get() : ::GetStockObject(NULL_PEN));
    const HGDIOBJ oldBrush = ::SelectObject(dc, brush ? brush.get() : ::GetStockObject(NULL_BRUSH));
    // Example: bounds 0,0 to 100,60 give side 60, so left becomes 20 and right 80, while top and
    // bottom stay 0 and 60.
    if (shape == "stSquare" || shape == "stRoundSquare" || shape == "stCircle") {
      // The largest square centred in the bounds.
      const int side = std::min(bounds.right - bounds.left, bounds.bottom - bounds.top);
      bounds.left += (bounds.right - bounds.left - side) / 2;
      bounds.top += (bounds.bottom - bounds.top - side) / 2;
      bounds.right = bounds.left + side;
      bounds.bottom = bounds.top + side;
    }
    // Without a pen the filled area would stop one pixel short on the right and bottom.
    const int grow = pen ? 0 : 1;
    if (shape == "stEllipse" || shape == "stCircle") {
      ::Ellipse(dc, bounds.left, bounds.top, bounds.right + grow, bounds.bottom + grow);
    } else if (shape == "stRoundRect" || shape == "stRoundSquare") {
      // The corner is a quarter of the shorter side: 100x60 bounds round their corners with 15
      // pixels.
      const int corner = std::min(bounds.right - bounds.left, bounds.bottom - bounds.top) / 4;
      ::RoundRect(dc, bounds.left, bounds.top, bounds.right + grow, bounds.bottom + grow, corner, corner);
    } else {
      ::Rectangle(dc, bounds.left, bounds.top, bounds.right + grow, bounds.bottom + grow);
    }
    ::SelectObject(dc, oldBrush);
    ::SelectObject(dc, oldPen);
  }
};

// A bordered box with a short note in place of content this system cannot render (web pages,
// movies); its properties stay for the rules.
class BoxedStandInComponent : public ExtendedComponent {
 public:
  // A Flash frame gets Movie and PlayerPath defaults; every other boxed class gets the HTML
  // viewer's CharSet and Document.
  explicit BoxedStandInComponent(const FormObject& object) : ExtendedComponent(object) {
    DefineDefault(prop::kText, "");
    if (IsFlash()) {
      DefineDefault("Movie", "");
      DefineDefault("PlayerPath", "");
    } else {
      DefineDefault("CharSet", "1");
      DefineDefault("Document", "");
    }
  }

  void Create(const CreateContext& context) override {
    ExtendedComponent::Create(context);
    // A centred static control with a sunken edge carries the note. If it cannot be made, the
    // component keeps no window and the note is skipped.
    HWND window = CreateChild(context, "STATIC", WS_CHILD | SS_CENTER | SS_CENTERIMAGE | SS_NOTIFY, WS_EX_CLIENTEDGE);
    if (window == nullptr) return;
    ShowNote();
  }

  // The box's note is not the component's text: it shows the text binding gave (the message of a
  // missing file), else the name of the file that would be shown, else what the box stands for.
  std::optional<std::string> Property(std::string_view name) const override {
    // These names are read from the model, not from the static window, so the note shown in the
    // box never comes back as the component's Text.
    if (IsModelOnly(name)) return ModelComponent::Property(name);
    return ExtendedComponent::Property(name);
  }
  bool SetProperty(std::string_view name, std::string_view text) override {
    if (!IsModelOnly(name)) return ExtendedComponent::SetProperty(name, text);
    // The value is stored first; only when the model accepts it is the note recomputed and shown.
    if (!ModelComponent::SetProperty(name, text)) return false;
    ShowNote();
    return true;
  }

 private:
  bool IsFlash() const { return script::IEquals(ClassName(), "TFlashFrame"); }
  static bool IsModelOnly(std::string_view name) {
    return script::IEquals(name, prop::kText) || script::IEquals(name, prop::kCaption) ||
           script::IEquals(name, "Document") || script::IEquals(name, "Movie");
  }

  void ShowNote() {
    // Before Create there is no window; Create calls this again once the window exists.
    if (Handle() == nullptr) return;
    std::string note = StoredText(prop::kText);
    if (note.empty()) {
      const std::string file = StoredText(IsFlash() ? "Movie" : "Document");
      // Only the file's name is shown: "pages\intro.htm" becomes "intro.htm".
      const std::size_t slash = file.find_last_of("\\/");
      note = slash == std::string::npos ? file : file.substr(slash + 1);
    }
    // Used when neither a text nor a file name is stored.
    if (note.empty()) note = IsFlash() ? "Movie not available" : "Page not available";
    ::SetWindowTextA(Handle(), note.c_str());
  }
};

}  // namespace

std::unique_ptr<WinComponent> MakeImage(const FormObject& object) { return std::make_unique<ImageComponent>(object); }
std::unique_ptr<WinComponent> MakeShape(const FormObject& object) { return std::make_unique<ShapeComponent>(object); }
// For classes that need no picture of their own: properties only, nothing drawn.
std::unique_ptr<WinComponent> MakeWindowlessStandIn(const FormObject& object) {
  return std::make_unique<WindowlessComponent>(object);
}
std::unique_ptr<WinComponent> MakeBoxedStandIn(const FormObject& object) {
  return std::make_unique<BoxedStandInComponent>(object);
}

}  // namespace vantrel::dialogs::win
