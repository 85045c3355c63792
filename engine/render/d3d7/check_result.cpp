/*
 * Turns the result of a DirectDraw or Direct3D call into a readable log line. Callers pass a
 * result straight into CheckResult, which stays silent on success and on failure asks
 * DirectXErrorText for a sentence, then logs it with the text of the call and the caller's source
 * label. The sentences come from a constant table searched from the top. Nothing here retries a
 * call or tells the caller about the failure, so code that must react tests the HRESULT itself, as
 * the render system's frame methods do for DDERR_SURFACELOST.
 */
#include "engine/render/d3d7/check_result.h"

#include <string>

#include "engine/core/log.h"
#include "platform/d3d.h"
#include "platform/ddraw.h"

namespace {
// One row of the table below. The text points to a string literal, which lives as long as the
// program, so a row owns nothing and nothing has to be freed. DirectXErrorText copies the
// characters into the string it returns.
struct ErrorText {
  // Matched as a whole, severity and facility bits included, so a row needs the full HRESULT and
  // not just the low 16-bit error number. HRESULT is a signed type, and the failure bit is its top
  // bit, which is why failure codes are negative.
  HRESULT code;
  const char* text;
};

// One sentence per DirectDraw result code. Codes shared with general COM results
// (DDERR_GENERIC is E_FAIL, and so on) give those results the same sentence.
const ErrorText kErrorTexts[] = {
    {DDERR_ALREADYINITIALIZED, "The object has already been initialized."},
    {DDERR_BLTFASTCANTCLIP, "A clipper is attached to the source surface of a fast blit, which cannot clip."},
    {DDERR_CANNOTATTACHSURFACE, "The surface cannot be attached to the requested surface."},
    {DDERR_CANNOTDETACHSURFACE, "The surface cannot be detached from the requested surface."},
    {DDERR_CANTCREATEDC, "No device context could be created for the surface."},
    {DDERR_CANTDUPLICATE, "Primary and 3-D surfaces, and surfaces that are implicitly created, cannot be duplicated."},
    {DDERR_CANTLOCKSURFACE, "Access to this surface is refused because no lock is possible on it."},
    {DDERR_CANTPAGELOCK, "The surface memory could not be page-locked."},
    {DDERR_CANTPAGEUNLOCK, "The surface memory could not be page-unlocked."},
    {DDERR_CLIPPERISUSINGHWND, "A clip list cannot be set on a clipper that is already watching a window."},
    {DDERR_COLORKEYNOTSET, "No source colour key has been set for the operation."},
    {DDERR_CURRENTLYNOTAVAIL, "The support asked for is not available at the moment."},
    {DDERR_DDSCAPSCOMPLEXREQUIRED, "The surface needs the complex capability for this request."},
    {DDERR_DCALREADYCREATED, "A device context has already been handed out for this surface."},
    {DDERR_DEVICEDOESNTOWNSURFACE, "Surfaces made by one DirectDraw device cannot be used by another."},
    {DDERR_DIRECTDRAWALREADYCREATED, "A DirectDraw object for this driver already exists in this process."},
    {DDERR_EXCEPTION, "An exception occurred while the operation ran."},
    {DDERR_EXCLUSIVEMODEALREADYSET, "Another application already holds the exclusive mode."},
    {DDERR_EXPIRED, "The data has expired and can no longer be used."},
    {DDERR_GENERIC, "There is an undefined error condition."},
    {DDERR_HEIGHTALIGN, "The height of the rectangle is not a multiple of the required alignment."},
    {DDERR_HWNDALREADYSET, "The cooperative-level window cannot be changed while surfaces or palettes exist."},
    {DDERR_HWNDSUBCLASSED, "The window has been subclassed, so DirectDraw cannot restore its state."},
    {DDERR_IMPLICITLYCREATED, "The surface was created implicitly with another and cannot be restored on its own."},
    {DDERR_INCOMPATIBLEPRIMARY, "The primary surface does not match the existing primary surface."},
    {DDERR_INVALIDCAPS, "One or more of the capability bits passed are incorrect."},
    {DDERR_INVALIDCLIPLIST, "The clip list given is not valid."},
    {DDERR_INVALIDDIRECTDRAWGUID, "The GUID passed does not name a DirectDraw driver."},
    {DDERR_INVALIDMODE, "The display mode asked for is not supported."},
    {DDERR_INVALIDOBJECT, "The object pointer passed is not a valid DirectDraw object."},
    {DDERR_INVALIDPARAMS, "One or more of the parameters passed to the method are incorrect."},
    {DDERR_INVALIDPIXELFORMAT, "The pixel format given is not valid."},
    {DDERR_INVALIDPOSITION, "The position given for the overlay is not valid."},
    {DDERR_INVALIDRECT, "The rectangle given is not valid."},
    {DDERR_INVALIDSTREAM, "The stream given is not valid."},
    {DDERR_INVALIDSURFACETYPE, "The surface is of the wrong type for this operation."},
    {DDERR_LOCKEDSURFACES, "The operation cannot run while surfaces are locked."},
    {DDERR_MOREDATA, "There is more data than the buffer given can hold."},
    {DDERR_NEWMODE, "The display mode changed while the operation ran."},
    {DDERR_NO3D, "No 3-D hardware or emulation is present."},
    {DDERR_NOALPHAHW, "No alpha acceleration hardware is present."},
    {DDERR_NOBLTHW, "No blitting hardware is present."},
    {DDERR_NOCLIPLIST, "No clip list is available."},
    {DDERR_NOCLIPPERATTACHED, "No clipper is attached to the surface."},
    {DDERR_NOCOLORCONVHW, "No colour-conversion hardware is present."},
    {DDERR_NOCOLORKEY, "The surface has no colour key."},
    {DDERR_NOCOLORKEYHW, "No hardware support for colour keys is present."},
    {DDERR_NOCOOPERATIVELEVELSET, "The cooperative level has not been set."},
    {DDERR_NODC, "No device context exists for this surface."},
    {DDERR_NODDROPSHW, "No hardware support for raster operations is present."},
    {DDERR_NODIRECTDRAWHW, "The hardware does not support DirectDraw."},
    {DDERR_NODIRECTDRAWSUPPORT, "The display driver does not support DirectDraw."},
    {DDERR_NODRIVERSUPPORT, "The driver does not support this operation."},
    {DDERR_NOEMULATION, "No software emulation is available for this operation."},
    {DDERR_NOEXCLUSIVEMODE,
     "The operation requires the application to have exclusive mode, but the application does not have exclusive "
     "mode."},
    {DDERR_NOFLIPHW, "Flipping visible surfaces is not supported."},
    {DDERR_NOFOCUSWINDOW, "No focus window has been set."},
    {DDERR_NOGDI, "No GDI is present."},
    {DDERR_NOHWND, "No window has been set for the cooperative level."},
    {DDERR_NOMIPMAPHW, "No mip-map hardware is present."},
    {DDERR_NOMIRRORHW, "No mirroring hardware is present."},
    {DDERR_NOMONITORINFORMATION, "Nothing is known about the monitor."},
    {DDERR_NONONLOCALVIDMEM, "There is no non-local video memory."},
    {DDERR_NOOPTIMIZEHW, "Optimized surfaces are not supported."},
    {DDERR_NOOVERLAYDEST, "The overlay has no destination."},
    {DDERR_NOOVERLAYHW, "No overlay hardware is present."},
    {DDERR_NOPALETTEATTACHED, "No palette is attached to the surface."},
    {DDERR_NOPALETTEHW, "No hardware support for palettes is present."},
    {DDERR_NORASTEROPHW, "No raster-operation hardware is present."},
    {DDERR_NOROTATIONHW, "No rotation hardware is present."},
    {DDERR_NOSTEREOHARDWARE, "No stereo hardware is present."},
    {DDERR_NOSTRETCHHW, "No hardware support for stretching is present."},
    {DDERR_NOSURFACELEFT, "No surface is left to hand out."},
    {DDERR_NOT4BITCOLOR, "The operation needs a 4-bit colour palette."},
    {DDERR_NOT4BITCOLORINDEX, "The operation needs a 4-bit colour index palette."},
    {DDERR_NOT8BITCOLOR, "The operation needs an 8-bit colour palette."},
    {DDERR_NOTAOVERLAYSURFACE, "The surface is not an overlay surface."},
    {DDERR_NOTEXTUREHW, "No texture-mapping hardware is present."},
    {DDERR_NOTFLIPPABLE, "The surface cannot be flipped."},
    {DDERR_NOTFOUND, "The item asked for was not found."},
    {DDERR_NOTINITIALIZED, "The object was used before it was initialized."},
    {DDERR_NOTLOADED, "The surface is an optimized surface with no memory allocated yet."},
    {DDERR_NOTLOCKED, "The surface is not locked."},
    {DDERR_NOTPAGELOCKED, "The surface memory is not page-locked."},
    {DDERR_NOTPALETTIZED, "The surface is not palette-based."},
    {DDERR_NOVSYNCHW, "No hardware support for waiting on the vertical blank is present."},
    {DDERR_NOZBUFFERHW, "No Z-buffer hardware is present."},
    {DDERR_NOZOVERLAYHW, "No hardware support for Z-ordered overlays is present."},
    {DDERR_OUTOFCAPS, "The hardware needed for the operation is already in use."},
    {DDERR_OUTOFMEMORY, "There is not enough memory for the operation."},
    {DDERR_OUTOFVIDEOMEMORY, "There is not enough video memory for the operation."},
    {DDERR_OVERLAPPINGRECTS, "The source and destination rectangles overlap on the same surface."},
    {DDERR_OVERLAYCANTCLIP, "The hardware cannot clip overlays."},
    {DDERR_OVERLAYCOLORKEYONLYONEACTIVE, "Only one colour key can be active on an overlay."},
    {DDERR_OVERLAYNOTVISIBLE, "The overlay is hidden."},
    {DDERR_PALETTEBUSY, "The palette is locked by another thread."},
    {DDERR_PRIMARYSURFACEALREADYEXISTS, "A primary surface already exists for this object."},
    {DDERR_REGIONTOOSMALL, "The region given is too small."},
    {DDERR_SURFACEALREADYATTACHED, "The surface is already attached to the surface it is being attached to."},
    {DDERR_SURFACEALREADYDEPENDENT, "The surface already depends on the surface it is being made dependent on."},
    {DDERR_SURFACEBUSY, "The surface is locked by another thread."},
    {DDERR_SURFACEISOBSCURED, "The surface is hidden behind other windows."},
    {DDERR_SURFACELOST,
     "Access to the surface is refused because the surface memory is gone. Call the IDirectDrawSurface7::Restore "
     "method on this surface to restore the memory associated with it."},
    {DDERR_SURFACENOTATTACHED, "The surface is not attached to the surface named."},
    {DDERR_TESTFINISHED, "The test of the mode has finished."},
    {DDERR_TOOBIGHEIGHT, "The height asked for is too large."},
    {DDERR_TOOBIGSIZE, "The size asked for is too large."},
    {DDERR_TOOBIGWIDTH, "The width asked for is too large."},
    {DDERR_UNSUPPORTED, "The operation is not supported."},
    {DDERR_UNSUPPORTEDFORMAT, "The pixel format is not supported."},
    {DDERR_UNSUPPORTEDMASK, "The colour masks of the pixel format are not supported."},
    {DDERR_UNSUPPORTEDMODE, "The display is in a mode that is not supported."},
    {DDERR_VERTICALBLANKINPROGRESS, "A vertical blank is in progress."},
    {DDERR_VIDEONOTACTIVE, "The video port is not active."},
    {DDERR_WASSTILLDRAWING, "The previous operation on this surface is still running."},
    {DDERR_WRONGMODE, "This surface cannot be restored because it was created in a different mode."},
    {DDERR_XALIGN, "The rectangle was not aligned horizontally as the hardware requires."},
};
// Pins the number of rows: adding or removing one stops the build until this number is changed
// too. It counts rows only; a code entered twice would still pass, and the search would then use
// the upper row.
static_assert(sizeof kErrorTexts / sizeof kErrorTexts[0] == 117);
}  // namespace

// Looks the code up from the first row to the last and returns the sentence of the first match.
// The rows follow the names of the codes and not their values, so a binary search would not work
// on them. The cost of a linear search falls only on failures, because CheckResult returns before
// calling this when a result is a success. It can also be called directly with any code; zero has
// no row and would come back as an unknown error.
std::string DirectXErrorText(HRESULT result) {
  for (const ErrorText& e : kErrorTexts)
    if (e.code == result) return e.text;
  // The number is printed in signed decimal, so a failure shows up negative and has to be
  // converted to hexadecimal before it can be looked up in the headers. For example,
  // E_ACCESSDENIED, 0x80070005, has no row and reads "Unknown error (Code: -2147024891)".
  // Direct3D's own D3DERR codes have no rows either.
  return "Unknown error (Code: " + std::to_string(result) + ")";
}

// The device call is written as the first argument, so it has run by the time this function
// starts, whether or not anything gets logged. The expression is plain text for the log and is
// never evaluated; it must be kept in step with the call by hand. The file argument is a label
// too: the camera passes "Camera_D3D7" and the render system "RenderSystem_D3D7", so the log names
// a class with a line number from that class's source.
void CheckResult(HRESULT result, const char* expression, const char* file, int line) {
  // Tests the sign and not equality with zero, so success codes other than zero, such as S_FALSE
  // with the value 1, are not logged as errors.
  if (result >= 0) return;
  // The expression goes in as an argument and not as part of the format, so a percent sign in it
  // does no harm. The string from DirectXErrorText is a temporary, so the pointer from c_str is
  // good only while this statement runs. A lighting call failing with DDERR_INVALIDPARAMS would
  // log "Direct3D Subsystem (m_device->SetRenderState(D3DRENDERSTATE_LIGHTING, _enable )): One or
  // more of the parameters passed to the method are incorrect."
  LOG_ERROR_AT(file, line, "Direct3D Subsystem (%s): %s", expression, DirectXErrorText(result).c_str());
}
