import type { ComponentType } from "react";
import type { AnimatedIconProps } from "../../shell/icons/animated-icon.tsx";

export type SectionIcon = ComponentType<AnimatedIconProps>;

/** One entry of a sectioned modal's navigation. */
export interface SectionDef {
  id: string;
  label: string;
  /** Consecutive entries with equal groups form one block; absent and empty are two different groups. */
  group?: string;
  icon?: SectionIcon;
  keywords?: readonly string[];
  dot?: boolean;
  danger?: boolean;
}

export interface SectionBlock {
  group: string | undefined;
  sections: SectionDef[];
}

/** Accents and case do not matter to the search: "NEVOA" finds "névoa". */
export function foldSectionSearch(text: string): string {
  return text
    .normalize("NFD")
    .replace(/[\u0300-\u036f]/g, "")
    .toLowerCase();
}

export function shownSections(sections: readonly SectionDef[], search: string): SectionDef[] {
  const query = foldSectionSearch(search.trim());
  if (query === "") return [...sections];
  return sections.filter((section) =>
    [section.label, section.group ?? "", ...(section.keywords ?? [])].some((text) =>
      foldSectionSearch(text).includes(query),
    ),
  );
}

export function sectionBlocks(sections: readonly SectionDef[]): SectionBlock[] {
  const blocks: SectionBlock[] = [];
  for (const section of sections) {
    const last = blocks[blocks.length - 1];
    if (last && last.group === section.group) last.sections.push(section);
    else blocks.push({ group: section.group, sections: [section] });
  }
  return blocks;
}
