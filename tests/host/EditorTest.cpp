// Each form's editor opened and closed ten times in a window of the host, the
// message loop running while it is up, as a DAW does when the user opens and
// closes the plug-in's window; the plug-in keeps playing between. A crash
// fails the run; the ASan run also fails on anything leaked.

#include "HostFixture.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <set>
#include <vector>

using host::Form;

class Editor : public testing::TestWithParam<Form>
{
public:
    // A bare virtual display has no window manager, and so none of the atoms
    // one creates: JUCE windows name them (WM_PROTOCOLS and the like) without
    // creating them, and in a program that is not a JUCE application nothing
    // catches the X error that follows. Interned here, as a desktop's window
    // manager has them. The connection stays open, as a server started by
    // xvfb-run resets (forgetting its atoms) when its last client leaves.
    static void SetUpTestSuite()
    {
        display = XOpenDisplay (nullptr);
        ASSERT_NE (display, nullptr) << "no X display (the editor tests run under xvfb-run)";
        for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                            "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
            XInternAtom (display, name, False);
        XSync (display, False);
    }

    static void TearDownTestSuite()
    {
        if (display != nullptr)
            XCloseDisplay (display);
        display = nullptr;
    }

    // The colours on screen where the editor is: the host's window behind it
    // is plain black, the plug-in's drawing (in its own X window) is not.
    static size_t coloursShown (const juce::Rectangle<int>& area)
    {
        auto* image = XGetImage (display, DefaultRootWindow (display), area.getX(), area.getY(), (unsigned) area.getWidth(),
                                 (unsigned) area.getHeight(), AllPlanes, ZPixmap);
        if (image == nullptr)
            return 0;
        std::set<unsigned long> colours;
        for (int y = 0; y < area.getHeight(); y += 3)
            for (int x = 0; x < area.getWidth(); x += 3)
                colours.insert (XGetPixel (image, x, y));
        XDestroyImage (image);
        return colours.size();
    }

    // Whether a window made by another X client (the plug-in's own JUCE) is
    // shown somewhere inside the host's window, as an embedded editor is.
    static bool pluginWindowInside (::Window top)
    {
        const auto client = [] (::Window w) { return w & ~(::Window) 0x1fffff; };
        std::vector<::Window> pending { top };
        while (! pending.empty())
        {
            const auto w = pending.back();
            pending.pop_back();
            ::Window root = 0, parent = 0, *children = nullptr;
            unsigned count = 0;
            if (XQueryTree (display, w, &root, &parent, &children, &count) == 0)
                continue;
            for (unsigned i = 0; i < count; ++i)
            {
                XWindowAttributes a {};
                if (client (children[i]) != client (top) && XGetWindowAttributes (display, children[i], &a) != 0
                    && a.map_state == IsViewable)
                {
                    XFree (children);
                    return true;
                }
                pending.push_back (children[i]);
            }
            if (children != nullptr)
                XFree (children);
        }
        return false;
    }

    static inline Display* display = nullptr;
};

TEST_P (Editor, OpensAndClosesTenTimes)
{
    const auto form = GetParam();
    auto p = host::load (form);
    p->prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    juce::Rectangle<int> firstSize;
    for (int i = 0; i < 10; ++i)
    {
        SCOPED_TRACE ("opening " + std::to_string (i + 1));
        std::unique_ptr<juce::AudioProcessorEditor> editor (p->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        juce::DocumentWindow window (host::formName (form), juce::Colours::black, 0);
        window.setContentNonOwned (editor.get(), true);
        window.setVisible (true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (400);
        ASSERT_NE (window.getPeer(), nullptr);
        EXPECT_EQ (p->getActiveEditor(), editor.get());
        if (i == 0)
            firstSize = editor->getLocalBounds();
        EXPECT_EQ (editor->getLocalBounds(), firstSize) << "the editor keeps its size";
        EXPECT_GT (firstSize.getWidth(), 400);
        EXPECT_GT (firstSize.getHeight(), 300);
        EXPECT_TRUE (pluginWindowInside ((::Window) (juce::pointer_sized_uint) window.getPeer()->getNativeHandle()))
            << "no window of the plug-in's inside the host's";
        // JUCE's LV2 host embeds the editor's window but never has it drawn
        // here (it stays black on a bare virtual display, while jalv shows it,
        // tests/lv2/jalv_ui_cycle.sh); the VST3 editor draws.
        if (form == Form::vst3)
            EXPECT_GT (coloursShown (editor->getScreenBounds()), 16u) << "the plug-in drew nothing into its window";

        p->processBlock (buffer, midi);
        window.clearContentComponent();
        editor.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        EXPECT_EQ (p->getActiveEditor(), nullptr);
    }
    p->releaseResources();
    std::printf ("[host] %s editor: %dx%d, opened and closed ten times\n", host::formName (form), firstSize.getWidth(),
                 firstSize.getHeight());
}

INSTANTIATE_TEST_SUITE_P (Forms, Editor, testing::Values (Form::vst3, Form::lv2),
                          [] (const testing::TestParamInfo<Form>& p) { return std::string (host::formName (p.param)); });
