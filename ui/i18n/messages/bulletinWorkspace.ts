import { defineMessages } from './fragment';

// Texts of the bulletin workspace page: header, actions, status lines and the three regions.
export default defineMessages({
  en: {
    bulletin: {
      title: 'Sunday bulletin',
      loading: 'Loading bulletins…',
      weeks: 'Sunday list',
      create: "Create next week's bulletin",
      created: 'Bulletin created',
      saved: 'Saved',
      editSlidesSaved: 'Section slides saved',
      mobileMenuTitle: 'Bulletin actions',
      sectionsListTitle: 'Choose a section',
      editorPanel: 'Bulletin editor',
      sectionSyncing: 'Saving this section…',
      previewTitle: 'PPT preview',
      backToSections: 'Back to sections',
      selectWeek: 'Select or create a Sunday bulletin',
    },
  },
  'zh-CN': {
    bulletin: {
      title: '主日周报',
      loading: '正在加载周报…',
      weeks: '主日列表',
      create: '建立下周周报',
      created: '周报已建立',
      saved: '已保存',
      editSlidesSaved: '段落投影片已保存',
      mobileMenuTitle: '周报操作',
      sectionsListTitle: '选择段落',
      editorPanel: '周报编辑',
      sectionSyncing: '正在保存此段落…',
      previewTitle: 'PPT 预览',
      backToSections: '返回段落列表',
      selectWeek: '请选择或建立一份主日周报',
    },
  },
  'zh-TW': {
    bulletin: {
      title: '主日週報',
      loading: '正在載入週報…',
      weeks: '主日列表',
      create: '建立下週週報',
      created: '週報已建立',
      saved: '已儲存',
      editSlidesSaved: '段落投影片已儲存',
      mobileMenuTitle: '週報操作',
      sectionsListTitle: '選擇段落',
      editorPanel: '週報編輯',
      sectionSyncing: '正在儲存此段落…',
      previewTitle: 'PPT 預覽',
      backToSections: '返回段落列表',
      selectWeek: '請選擇或建立一份主日週報',
    },
  },
});
