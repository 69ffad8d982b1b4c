#include "FerrikProcessor.h"
#include "Presets.h"

void FerrikProcessor::setParam (const juce::String& id, float value)
{
    auto* param = apvts.getParameter (id);
    if (param == nullptr)
        return;
    param->beginChangeGesture();
    param->setValueNotifyingHost (param->convertTo0to1 (value));
    param->endChangeGesture();
}

void FerrikProcessor::applyPreset (int index)
{
    const auto& library = sm::presets();
    if (index < 0 || index >= (int) library.size())
        return;
    const auto& p = library[(size_t) index];

    for (int s = 0; s < 4; ++s)
    {
        const auto& r = p.rings[s];
        auto set = [this, s] (const char* name, float v) { setParam (sm::rid (s, name), v); };
        set ("on", r.on ? 1.0f : 0.0f);
        set ("steg", (float) r.steg);
        set ("slag", (float) r.slag);
        set ("vrid", (float) r.vrid);
        set ("takt", (float) r.takt);
        set ("mat", (float) r.mat);
        set ("ham", (float) r.ham);
        set ("toner", (float) r.toner);
        set ("omf", (float) r.omf);
        set ("okt", (float) r.okt);
        set ("klang", r.klang);
        set ("ljus", r.ljus);
        set ("studs", r.studs);
        set ("kedja", r.kedja);
        set ("lag", (float) r.lag);
        set ("glid", r.glid);
        set ("pan", r.pan);
        set ("niva", r.niva);
    }

    setParam ("skala", (float) p.skala);
    setParam ("grund", (float) p.grund);
    setParam ("ackord", (float) p.ackord);
    setParam ("ettan", (float) p.ettan);
    setParam ("seed", (float) p.seed);
    setParam ("dejavu", p.dejavu);
    setParam ("kaos", p.kaos);
    setParam ("harda", 0.0f); // any preset releases the hardening
    setParam ("sympati", p.sympati);
    setParam ("gnistor", p.gnistor);
    setParam ("hardning", p.hardning);
    setParam ("rost", p.rost);
    setParam ("sub", p.sub);
    setParam ("hammare", p.hammare);
    setParam ("glod", p.glod);
    setParam ("eko", p.eko);
    setParam ("ekotid", (float) p.ekotid);
    setParam ("rum", p.rum);

    currentPreset.exchange (index);
    // A VST3 host's program display follows the editor's chooser.
    updateHostDisplay (ChangeDetails().withProgramChanged (true));
}
